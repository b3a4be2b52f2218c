# Packages, made by `cpack` in the build directory. A package holds whatever
# the install rules put below the prefix, so a program or page that gains an
# install rule joins every package without a change here. The version is the
# project's, as --version and the manual pages show it.

# The project publishes no address of its own: the default names the
# developers at a reserved domain that no mail reaches. Whoever ships the
# packages sets their own ("Name <address>").
set(BALVORE_PACKAGE_MAINTAINER "balvore developers <balvore@balvore.invalid>"
    CACHE STRING "The maintainer named in the packages: Name <address>")

set(CPACK_PACKAGE_NAME balvore)
set(CPACK_PACKAGE_VENDOR "balvore developers")
set(CPACK_PACKAGE_CONTACT "${BALVORE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "convert IMAIL message areas into a CONCORD MAREAS.DAT")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "balvore is a one-shot converter from the IMAIL 1.7x mail processor to the\n"
  "CONCORD bulletin-board system: it writes one CONCORD message area for every\n"
  "IMAIL area it accepts, can import IMAIL's network addresses into CONCORD's\n"
  "CONFIG.DAT, and keeps the old files as .BAK files.\n"
  "balvore-make-sample makes a sample installation to try it on.")
if(BALVORE_BUILD_INSPECT)
  string(APPEND CPACK_PACKAGE_DESCRIPTION "\n"
    "balvore-inspect shows how BALVORE.CFG is read, what a run would do, and\n"
    "what a MAREAS.DAT holds, without changing a file.")
endif()
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
# The programs are built with debug information; the packages carry none.
set(CPACK_STRIP_FILES ON)

# The generators of this host; another platform sets its own here.
set(CPACK_GENERATOR TGZ)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  list(PREPEND CPACK_GENERATOR DEB)
endif()
# Windows: one ZIP, balvore-<version>-win64.zip, holding one folder of that
# name with the programs, the README and the manual as text.
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  # The last install rule: the README, the manual and any other text file
  # installed get CR LF line ends.
  install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/windows-text-files.cmake)
endif()

# .deb: installed below /usr, named package_version_architecture.deb, its
# dependencies found from the shared libraries the programs use
# (dpkg-shlibdeps, from dpkg-dev).
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# A cross build for another Linux (cmake/linux-cross.cmake): the packages
# are for its architecture, and dpkg-shlibdeps finds the target's libraries
# through a wrapper (cmake/cross-shlibdeps.in), which cpack runs in its
# place.
if(CMAKE_CROSSCOMPILING AND BALVORE_DEBIAN_ARCHITECTURE)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${BALVORE_DEBIAN_ARCHITECTURE})
  set(CPACK_SYSTEM_NAME Linux-${BALVORE_DEBIAN_ARCHITECTURE})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/cross-shlibdeps.in
                 ${CMAKE_BINARY_DIR}/cross-shlibdeps
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                                  GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE
                 @ONLY)
  file(WRITE ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake
       "set(SHLIBDEPS_EXECUTABLE \"${CMAKE_BINARY_DIR}/cross-shlibdeps\")\n")
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake)
endif()

# `cpack --config CPackSourceConfig.cmake`: the source tree without builds.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git" "/build/")

include(CPack)
