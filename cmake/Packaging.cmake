# The Debian package (cpack -G DEB, or the package workflow preset): everything the install rules
# put in place, with the library dependencies read from the binaries by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME kadenzo)
set(CPACK_PACKAGE_VENDOR "Kadenzo developers")
set(CPACK_PACKAGE_CONTACT "Kadenzo developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "converter of MIDI songs between Standard MIDI Files and SLG text")
set(CPACK_PACKAGE_DESCRIPTION
    "Kadenzo converts MIDI songs between Standard MIDI Files and SLG, a line-oriented MIDI text
format with musical times, note names and commented system-exclusive data. On the way it can
merge the tracks into format 0, rebuild a song into one track per channel and make Yamaha XF
content readable. The package holds the command-line converter kadenzo-cli and, where it was
built, the desktop application kadenzo.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # kadenzo_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARGET kadenzo)
  # The desktop application shows Japanese texts (in a Japanese or C locale, and the song's own):
  # without a CJK font every glyph is a box, and without Qt's translations its standard dialogs
  # speak English beside the Japanese windows. Its English texts are built into the program.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic, qt6-translations-l10n")
endif()

include(CPack)
