# cmake -DBUILD_DIR=... -DVERSION=... -DWINE_RUN=... -P windows-package-check.cmake
#
# Makes the Windows ZIP with cpack and checks it as a sysop would use it:
# balvore-<version>-win64.zip holds one folder of that name with the three
# programs, the README and the manual pages as text, and every program,
# started from the unpacked folder (so with no DLL of the build beside it),
# answers --version with the project's version.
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

set(programs balvore.exe balvore-inspect.exe balvore-make-sample.exe)
set(expected ${programs} README.md doc/balvore.txt doc/balvore-inspect.txt
             doc/balvore-make-sample.txt)
list(SORT expected)
file(GLOB_RECURSE found LIST_DIRECTORIES false
     RELATIVE ${scratch}/unpacked/${folder} ${scratch}/unpacked/${folder}/*)
list(SORT found)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "the ZIP holds\n  ${found}\nnot\n  ${expected}")
endif()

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
