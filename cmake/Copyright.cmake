# Writes the package's copyright file in Debian's machine-readable format from LICENSE, so that
# the two never disagree: the holder from its "Copyright (c)" line, the licence text after it,
# each line indented by one blank and each empty line written as " .".
function(kadenzo_write_copyright license output)
  file(READ ${license} text)
  if(NOT text MATCHES "Copyright \\(c\\) ([^\n]+)\n")
    message(FATAL_ERROR "${license} has no \"Copyright (c)\" line")
  endif()
  set(holder "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]+\n" "" terms "${text}")
  string(STRIP "${terms}" terms)
  # An empty line of the licence is " ."; every line starts with one blank.
  while(terms MATCHES "\n\n")
    string(REPLACE "\n\n" "\n.\n" terms "${terms}")
  endwhile()
  string(REPLACE "\n" "\n " body " ${terms}")
  file(WRITE ${output}
       "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
       "Upstream-Name: Kadenzo\n"
       "Upstream-Contact: Kadenzo developers\n"
       "\n"
       "Files: *\n"
       "Copyright: ${holder}\n"
       "License: Expat\n"
       "\n"
       "License: Expat\n"
       "${body}\n")
endfunction()
