# A cross build: the programs and unit tests are built for another machine
# and run here through CMAKE_CROSSCOMPILING_EMULATOR (qemu-user for another
# Linux, set by cmake/linux-cross.cmake; Wine for Windows, set by
# cmake/windows.cmake). The tests that start the programs as processes
# (end-to-end, terminal, real faults, sample maker) are host programs, built
# by a host build of just them in host-tests/, and start the target's
# balvore and balvore-make-sample through wrappers that run them with the
# emulator.

# GoogleTest from the sources Debian's googletest package installs, built
# here for the target.
set(BALVORE_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest's sources, built for the target")

if(BALVORE_BUILD_TESTS)
  if(NOT EXISTS ${BALVORE_GTEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "A cross build builds GoogleTest from its sources in "
            "${BALVORE_GTEST_SOURCE_DIR} (googletest); configure with "
            "-DBALVORE_BUILD_TESTS=OFF without them")
  endif()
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

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows.cmake)
endif()

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  if(NOT WIN32)
    message(WARNING "No ${BALVORE_QEMU}: the programs build but cannot be "
            "run or tested here (qemu-user)")
  endif()
  return()
endif()

# build/<preset>/qemu-run PROGRAM ARGUMENTS...: any program of the target,
# such as one installed from the package, run with the emulator
# (tests/package/check).
if(NOT WIN32)
  set(qemu_run "#!/bin/sh\nexec")
  foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
    string(APPEND qemu_run " '${word}'")
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/qemu-run
       CONTENT "${qemu_run} \"$@\"\n" @ONLY)
  file(CHMOD ${CMAKE_BINARY_DIR}/qemu-run
       PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                   GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()

if(NOT BALVORE_BUILD_TESTS)
  return()
endif()

# Every program of the build that a test starts has a wrapper of its name
# in BALVORE_WRAPPER_DIR, made at the end (balvore_cross_process_tests),
# which runs it with the emulator: a test starts the wrapper in its place.
# The unit tests of a Windows build start the .exe files themselves, Wine
# being a Windows; under qemu they start the wrappers, qemu-user running one
# program and no program it starts.
set(BALVORE_WRAPPER_DIR ${CMAKE_BINARY_DIR}/under-emulator)
if(NOT WIN32)
  set(BALVORE_TEST_PROGRAM ${BALVORE_WRAPPER_DIR}/balvore)
endif()

# Called at the end of the top-level CMakeLists, when the programs are
# defined: the wrappers, the host build of the process tests, and their
# tests added to this build's.
function(balvore_cross_process_tests)
  # Each wrapper starts the emulator under the program's own name (a link
  # to the emulator), so that the process shows the name the program has on
  # its own machine.
  set(emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
  list(POP_FRONT emulator emulator_program)
  set(emulator_arguments "")
  foreach(argument IN LISTS emulator)
    string(APPEND emulator_arguments " '${argument}'")
  endforeach()
  set(wrapper_dir ${BALVORE_WRAPPER_DIR})
  file(MAKE_DIRECTORY ${wrapper_dir}/named)
  foreach(program balvore make_sample balvore-inspect)
    if(NOT TARGET ${program})
      continue()
    endif()
    get_target_property(name ${program} OUTPUT_NAME)
    if(NOT name)
      set(name ${program})
    endif()
    file(CREATE_LINK ${emulator_program} ${wrapper_dir}/named/${name}
         SYMBOLIC)
    file(GENERATE OUTPUT ${wrapper_dir}/${name}
         CONTENT "#!/bin/sh\nexec '${wrapper_dir}/named/${name}'${emulator_arguments} '$<TARGET_FILE:${program}>' \"$@\"\n"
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
  file(WRITE ${CMAKE_BINARY_DIR}/host-tests.cmake "${includes}"
       "${BALVORE_CROSS_TEST_PROPERTIES}")
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY
               TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/host-tests.cmake)
  if(WIN32)
    set(under_wine ON)
  else()
    set(under_wine OFF)
  endif()
  include(ExternalProject)
  ExternalProject_Add(balvore_host_tests
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${host_dir}
    CMAKE_GENERATOR Ninja
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=RelWithDebInfo
               -DBALVORE_TEST_PROGRAM=${wrapper_dir}/balvore
               -DBALVORE_TEST_MAKE_SAMPLE=${wrapper_dir}/balvore-make-sample
               -DBALVORE_TEST_PROGRAM_UNDER_WINE=${under_wine}
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${host_dir} ${host_targets}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    USES_TERMINAL_BUILD ON)
  # The tests run after the build, and only with the programs in place.
  add_dependencies(balvore_host_tests balvore make_sample)

  if(COMMAND balvore_windows_tests)
    balvore_windows_tests()
  endif()
endfunction()
