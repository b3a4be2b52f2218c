# Cross-compiling for another Linux machine with Debian's cross compilers
# (g++-TRIPLE), its programs run here under qemu-user. Included by the
# toolchain file of each machine, which sets BALVORE_CROSS_TRIPLE (the GNU
# triple), BALVORE_CROSS_PROCESSOR, BALVORE_CROSS_LOADER (the dynamic loader
# the target's programs name), BALVORE_QEMU (the qemu-user program) and
# BALVORE_DEBIAN_ARCHITECTURE (the packages' architecture).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${BALVORE_CROSS_PROCESSOR})

set(CMAKE_C_COMPILER ${BALVORE_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${BALVORE_CROSS_TRIPLE}-g++)

# The target's C library, libstdc++ and libgcc, as the cross compiler's
# packages install them.
set(BALVORE_CROSS_ROOT /usr/${BALVORE_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${BALVORE_CROSS_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program of the build that runs here (the tests, the seed maker, test
# discovery, the programs the process tests start) runs under qemu through
# the target's own dynamic loader, which finds the target's libraries in
# their directory. qemu's -L (or QEMU_LD_PREFIX) would find them too, but it
# shows the program the prefix's files in place of existing ones, so that
# opening "/" opens the prefix; this way the program sees this machine's
# files as they are.
find_program(BALVORE_QEMU_PROGRAM ${BALVORE_QEMU})
if(BALVORE_QEMU_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${BALVORE_QEMU_PROGRAM}
      ${BALVORE_CROSS_ROOT}/lib/${BALVORE_CROSS_LOADER}
      --library-path ${BALVORE_CROSS_ROOT}/lib)
endif()
