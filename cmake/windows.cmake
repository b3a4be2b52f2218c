# The Windows build, cross-compiled with MinGW-w64 (cmake/mingw-w64-x86_64.cmake)
# and tested under Wine: every program of the build that runs here (the unit
# tests, the seed maker, test discovery) runs through build/<preset>/wine-run.
# The tests that start the programs as processes (end-to-end, terminal, real
# faults, sample maker) are host programs, built by a host build of just
# them in host-tests/, and start balvore.exe and balvore-make-sample.exe
# through wrappers that run them under Wine.

# GoogleTest from the sources Debian's googletest package installs, built
# here for the target.
set(BALVORE_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest's sources, built for the target")

if(BALVORE_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  add_subdirectory(${BALVORE_GTEST_SOURCE_DIR}
                   ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # It defines the GTest:: names itself.
  set_target_properties(gtest gtest_main gmock gmock_main PROPERTIES
                        COMPILE_WARNING_AS_ERROR OFF)
endif()

# The inspector's libraries are header-only; the target's search paths hold
# no host headers, so each library's own directory is linked into one of the
# build's, and its target defined here.
set(BALVORE_HOST_INCLUDE_DIR /usr/include CACHE PATH
    "Where the header-only libraries of the inspector are installed")
set(balvore_header_dir ${CMAKE_BINARY_DIR}/header-only)
file(MAKE_DIRECTORY ${balvore_header_dir})
foreach(library CLI nlohmann fmt)
  if(BALVORE_BUILD_INSPECT AND NOT EXISTS ${BALVORE_HOST_INCLUDE_DIR}/${library})
    message(FATAL_ERROR "balvore-inspect needs the ${library} headers in "
            "${BALVORE_HOST_INCLUDE_DIR} (libcli11-dev, nlohmann-json3-dev, "
            "libfmt-dev); configure with -DBALVORE_BUILD_INSPECT=OFF without it")
  endif()
  if(NOT EXISTS ${balvore_header_dir}/${library})
    file(CREATE_LINK ${BALVORE_HOST_INCLUDE_DIR}/${library}
         ${balvore_header_dir}/${library} SYMBOLIC)
  endif()
endforeach()
foreach(target CLI11::CLI11 nlohmann_json::nlohmann_json fmt::fmt-header-only)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
                        INTERFACE_INCLUDE_DIRECTORIES ${balvore_header_dir})
endforeach()
set_target_properties(fmt::fmt-header-only PROPERTIES
                      INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)

if(NOT CMAKE_CROSSCOMPILING OR CMAKE_CROSSCOMPILING_EMULATOR)
  return()
endif()

find_program(BALVORE_WINE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(BALVORE_WINE NAMES wine64 wine)
find_program(BALVORE_WINESERVER NAMES wineserver)
find_program(BALVORE_WINESERVER NAMES wineserver64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT BALVORE_WINE OR NOT BALVORE_WINESERVER)
  message(WARNING "No Wine: the Windows programs build but cannot be tested")
  return()
endif()
set(BALVORE_WINEPREFIX ${CMAKE_BINARY_DIR}/wine)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in
               ${CMAKE_BINARY_DIR}/wine-run
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                                GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE
               @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)

if(NOT BALVORE_BUILD_TESTS)
  return()
endif()

# Called at the end of the top-level CMakeLists, when the programs are
# defined: the wrappers, the host build of the process tests, and their
# tests added to this build's.
function(balvore_windows_process_tests)
  foreach(program balvore make_sample)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/under-wine/${program}
         CONTENT "#!/bin/sh\nexec '${CMAKE_BINARY_DIR}/wine-run' '$<TARGET_FILE:${program}>' \"$@\"\n"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                          GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endforeach()

  set(host_dir ${CMAKE_BINARY_DIR}/host-tests)
  set(host_tests
    tests/e2e/balvore_e2e_tests
    tests/terminal/balvore_terminal_tests
    tests/hardening/balvore_real_fault_tests
    tools/balvore_sample_tests)
  set(host_targets)
  set(includes)
  foreach(test ${host_tests})
    get_filename_component(target ${test} NAME)
    list(APPEND host_targets --target ${target})
    string(APPEND includes "include(\"${host_dir}/${test}[1]_include.cmake\")\n")
  endforeach()
  # The break must reach the program while it converts; Wine delivers it
  # through its server, which the starts of other tests keep busy.
  file(WRITE ${CMAKE_BINARY_DIR}/host-tests.cmake "${includes}"
       "set_tests_properties(\n"
       "  \"RealFaultsTest.CtrlCDuringTheConversionEndsWith255AndLosesNothing\"\n"
       "  PROPERTIES RUN_SERIAL TRUE)\n")
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY
               TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/host-tests.cmake)
  include(ExternalProject)
  ExternalProject_Add(balvore_host_tests
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${host_dir}
    CMAKE_GENERATOR Ninja
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=RelWithDebInfo
               -DBALVORE_TEST_PROGRAM=${CMAKE_BINARY_DIR}/under-wine/balvore
               -DBALVORE_TEST_MAKE_SAMPLE=${CMAKE_BINARY_DIR}/under-wine/make_sample
               -DBALVORE_TEST_PROGRAM_UNDER_WINE=ON
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${host_dir} ${host_targets}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    USES_TERMINAL_BUILD ON)
  # The tests run after the build, and only with the programs in place.
  add_dependencies(balvore_host_tests balvore make_sample)

  # The ZIP, unpacked and run (cmake/windows-package-check.cmake).
  if(BALVORE_BUILD_INSPECT)
    add_test(NAME windows_package
             COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                     -DVERSION=${PROJECT_VERSION}
                     -DWINE_RUN=${CMAKE_BINARY_DIR}/wine-run
                     -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/windows-package-check.cmake)
  endif()
endfunction()
