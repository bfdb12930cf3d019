# Writes a C++ source that holds a compiled message catalogue (a .mo file) as bytes, for the
# library's own English texts (src/lib/Texts.cpp reads it in place, without gettext).
#   cmake -DIN=kadenzo.mo -DOUT=EnglishCatalogue.cpp -P EmbedCatalogue.cmake
# Without IN (a build without catalogues) the catalogue is empty.
set(bytes "")
set(size 0)
if(IN)
  file(READ "${IN}" hex HEX)
  string(LENGTH "${hex}" length)
  math(EXPR size "${length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Lines of 24 bytes, for a source that editors open.
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){24})" "\\1\n    " bytes "${bytes}")
endif()
set(content "// Generated from the English catalogue (po/en.po) by cmake/EmbedCatalogue.cmake.
#include \"lib/Texts.h\"

namespace kadenzo::detail {

const unsigned char kEnglishCatalogue[] = {
    ${bytes}0};
const size_t kEnglishCatalogueSize = ${size};

}  // namespace kadenzo::detail
")
# Written only when it changes, so that the library is not rebuilt for nothing.
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${content}")
