# 64-bit IBM Z Linux (Debian's s390x): big-endian.
set(BALVORE_CROSS_TRIPLE s390x-linux-gnu)
set(BALVORE_CROSS_PROCESSOR s390x)
set(BALVORE_CROSS_LOADER ld64.so.1)
set(BALVORE_QEMU qemu-s390x)
set(BALVORE_DEBIAN_ARCHITECTURE s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
