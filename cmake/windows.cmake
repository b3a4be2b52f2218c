# The Windows build, cross-compiled with MinGW-w64 (cmake/mingw-w64-x86_64.cmake)
# and tested under Wine (included by cmake/cross.cmake): every program of the
# build that runs here runs through build/<preset>/wine-run.
if(CMAKE_CROSSCOMPILING_EMULATOR)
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
set(BALVORE_WINE_RUN_LOG ${CMAKE_BINARY_DIR}/wine-run.log)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in
               ${CMAKE_BINARY_DIR}/wine-run
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                                GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE
               @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)

# The break must reach the program while it converts; Wine delivers it
# through its server, which the starts of other tests keep busy.
set(BALVORE_CROSS_TEST_PROPERTIES
    "set_tests_properties(\n"
    "  \"RealFaultsTest.CtrlCDuringTheConversionEndsWith255AndLosesNothing\"\n"
    "  PROPERTIES RUN_SERIAL TRUE)\n")

# The ZIP, unpacked and run (cmake/windows-package-check.cmake); called by
# balvore_cross_process_tests.
function(balvore_windows_tests)
  if(BALVORE_BUILD_INSPECT)
    add_test(NAME windows_package
             COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                     -DVERSION=${PROJECT_VERSION}
                     -DWINE_RUN=${CMAKE_BINARY_DIR}/wine-run
                     -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/windows-package-check.cmake)
  endif()
endfunction()
