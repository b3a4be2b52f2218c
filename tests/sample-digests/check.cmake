# cmake -DMAKE_SAMPLE=PROGRAM -DBALVORE=PROGRAM [-DEMULATOR=RUNNER|ARG|...]
#       -DWORK=DIR [-DUPDATE=ON] -P check.cmake
#
# Makes the sample in WORK/sample with balvore-make-sample, runs balvore on it
# with its output into a pipe, and compares the SHA-256 digest of every file
# of the sample as made (made.sha256) and after the run (converted.sha256,
# where the line of "(screen)" is the digest of the printed screen) with the
# digests beside this script. They were made by the x86-64 Linux build; every
# host must make the same bytes. EMULATOR, the build's emulator with its
# arguments separated by "|", runs both programs. With UPDATE the digests
# files are written instead: for a change of the sample or of the screen
# that is meant, made on x86-64 Linux and checked in with it.
cmake_minimum_required(VERSION 3.25)

set(digests_dir ${CMAKE_CURRENT_LIST_DIR})
# Paths may be given relative to the directory the script is started in;
# balvore runs in the sample.
foreach(path MAKE_SAMPLE BALVORE WORK)
  get_filename_component(${path} "${${path}}" ABSOLUTE)
endforeach()
string(REPLACE "|" ";" emulator "${EMULATOR}")
set(sample ${WORK}/sample)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# "DIGEST  NAME" for every file below `dir`, sorted by name, as sha256sum
# writes them.
function(digest_lines dir out)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${dir} ${dir}/*)
  list(SORT files)
  set(lines "")
  foreach(name IN LISTS files)
    file(SHA256 ${dir}/${name} digest)
    string(APPEND lines "${digest}  ${name}\n")
  endforeach()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${emulator} ${MAKE_SAMPLE} ${sample}
                RESULT_VARIABLE result OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "balvore-make-sample failed (${result}):\n${output}")
endif()
digest_lines(${sample} made)

execute_process(COMMAND ${emulator} ${BALVORE} BALVORE.CFG
                WORKING_DIRECTORY ${sample}
                RESULT_VARIABLE result OUTPUT_VARIABLE screen
                ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "balvore ended with ${result} on the sample:\n"
                      "${screen}${errors}")
endif()
digest_lines(${sample} converted)
string(SHA256 screen_digest "${screen}")
string(PREPEND converted "${screen_digest}  (screen)\n")

set(differing "")
foreach(list made converted)
  set(file ${digests_dir}/${list}.sha256)
  if(UPDATE)
    file(WRITE ${file} "${${list}}")
    continue()
  endif()
  file(READ ${file} expected)
  if(NOT "${${list}}" STREQUAL "${expected}")
    file(WRITE ${WORK}/${list}.sha256 "${${list}}")
    string(APPEND differing
      "${list}.sha256: this host gives\n${${list}}not\n${expected}")
  endif()
endforeach()
if(differing)
  # NOTICE prints the lines as they are; FATAL_ERROR would reflow them.
  message(NOTICE "${differing}")
  message(FATAL_ERROR "The digests differ; the sample is in ${sample}. For a "
          "change that is meant, make the digests again on x86-64 Linux with "
          "-DUPDATE=ON.")
endif()
file(REMOVE_RECURSE ${WORK})
