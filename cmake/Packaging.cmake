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

# Two packages when the library is built: kadenzo (the programs, libkadenzo.so.N and the Python
# module) and kadenzo-dev (the C++ header, the link, the CMake and pkg-config files, the example
# program). The install rules name the development part's files COMPONENT dev.
if(TARGET kadenzo_shared)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL Unspecified dev)
  set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME kadenzo)
  set(CPACK_DEBIAN_UNSPECIFIED_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_DEV_PACKAGE_NAME kadenzo-dev)
  set(CPACK_DEBIAN_DEV_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "kadenzo (= ${PROJECT_VERSION})")
  set(CPACK_DEBIAN_DEV_PACKAGE_RECOMMENDS "")
  set(CPACK_COMPONENT_DEV_DESCRIPTION
      "C++ development files of the Kadenzo library: the header <kadenzo/kadenzo.h>, the CMake
package (find_package(Kadenzo), target Kadenzo::kadenzo), the pkg-config file kadenzo.pc and an
example program.")
  if(TARGET kadenzo_python)
    # The module is built for one Python version; its notes as arrays need NumPy, the Dask
    # example Dask.
    set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_SUGGESTS
        "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}), python3-numpy, python3-dask, python3-distributed")
  endif()
  set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION} It also holds the
shared library libkadenzo and, where it was built, the Python module kadenzo.")
endif()
include(CPack)
