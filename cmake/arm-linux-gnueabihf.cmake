# 32-bit ARM Linux with hardware floating point (Debian's armhf): 32-bit
# size_t and long.
set(BALVORE_CROSS_TRIPLE arm-linux-gnueabihf)
set(BALVORE_CROSS_PROCESSOR armv7l)
set(BALVORE_CROSS_LOADER ld-linux-armhf.so.3)
set(BALVORE_QEMU qemu-arm)
set(BALVORE_DEBIAN_ARCHITECTURE armhf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
