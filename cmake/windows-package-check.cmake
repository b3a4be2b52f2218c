# cmake -DBUILD_DIR=... -DVERSION=... -DWINE_RUN=... -P windows-package-check.cmake
#
# Makes the Windows ZIP with cpack and checks it as a sysop would use it:
# balvore-<version>-win64.zip holds one folder of that name with exactly
# the files that `cmake --install` installs (the three programs, the README
# and the manual pages as text among them), every text file in it has CR LF
# line ends, and every program, started from the unpacked folder (so with
# no DLL of the build beside it), answers --version with the project's
# version.
cmake_minimum_required(VERSION 3.25)
set(scratch ${BUILD_DIR}/package-check)
file(REMOVE_RECURSE ${scratch})
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G ZIP -B ${scratch}
                WORKING_DIRECTORY ${BUILD_DIR}
                RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${log}")
endif()

set(folder balvore-${VERSION}-win64)
file(GLOB zips RELATIVE ${scratch} ${scratch}/*.zip)
if(NOT zips STREQUAL "${folder}.zip")
  message(FATAL_ERROR "cpack made \"${zips}\", not ${folder}.zip")
endif()
file(ARCHIVE_EXTRACT INPUT ${scratch}/${folder}.zip
     DESTINATION ${scratch}/unpacked)

# What the install step installs, and what the ZIP holds.
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR}
                        --prefix ${scratch}/installed
                RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${log}")
endif()
file(GLOB_RECURSE installed LIST_DIRECTORIES false
     RELATIVE ${scratch}/installed ${scratch}/installed/*)
list(SORT installed)
file(GLOB_RECURSE found LIST_DIRECTORIES false
     RELATIVE ${scratch}/unpacked/${folder} ${scratch}/unpacked/${folder}/*)
list(SORT found)
if(NOT found STREQUAL installed)
  message(FATAL_ERROR "the ZIP holds\n  ${found}\nnot what the install step "
                      "installs:\n  ${installed}")
endif()
set(programs balvore.exe balvore-inspect.exe balvore-make-sample.exe)
foreach(file ${programs} README.md doc/balvore.txt doc/balvore.cfg.txt
             doc/balvore-inspect.txt doc/balvore-make-sample.txt
             schema/check.schema.json schema/preview.schema.json
             schema/list.schema.json schema/compare.schema.json)
  if(NOT file IN_LIST found)
    message(FATAL_ERROR "the ZIP holds no ${file}:\n  ${found}")
  endif()
endforeach()

# Text files: every file but the programs, each line ended by CR LF.
foreach(file IN LISTS found)
  if(file MATCHES "\\.exe$")
    continue()
  endif()
  # As hex bytes, "0d 0a " for CR LF: file(READ) as text drops a CR before
  # LF.
  file(READ ${scratch}/unpacked/${folder}/${file} hex HEX)
  string(REGEX REPLACE "(..)" "\\1 " bytes "${hex}")
  string(REPLACE "0d 0a " "" rest "${bytes}")
  if(NOT bytes MATCHES "0d 0a $" OR rest MATCHES "(^| )0[ad] ")
    message(FATAL_ERROR "${file} in the ZIP has lines not ended by CR LF")
  endif()
endforeach()

foreach(program ${programs})
  execute_process(COMMAND ${WINE_RUN} ${scratch}/unpacked/${folder}/${program}
                          --version
                  RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE errors)
  string(REGEX REPLACE "\\.exe$" "" name ${program})
  if(NOT result EQUAL 0 OR NOT output STREQUAL "${name} ${VERSION}\n")
    message(FATAL_ERROR "${program} --version from the ZIP: exit ${result}, "
                        "\"${output}\"\n${errors}")
  endif()
endforeach()
file(REMOVE_RECURSE ${scratch})
