# Run last by the Windows install (cmake/packaging.cmake): every text file
# that the install put in place gets CR LF line ends, as Windows editors
# expect, whatever line ends it was made with. A text file is one without a
# NUL byte in its first 8 KiB (a program has several there).
foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  if(IS_SYMLINK "${file}" OR NOT EXISTS "${file}")
    continue()
  endif()
  file(READ "${file}" head LIMIT 8192 HEX)
  # NUL as a whole byte: an even number of hex digits before "00".
  if(head MATCHES "^(..)*00")
    continue()
  endif()
  file(READ "${file}" text)
  string(REPLACE "\r\n" "\n" lf "${text}")
  string(REPLACE "\n" "\r\n" crlf "${lf}")
  if(NOT crlf STREQUAL text)
    file(WRITE "${file}" "${crlf}")
  endif()
endforeach()
