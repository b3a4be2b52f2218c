# 64-bit ARM Linux (Debian's arm64).
set(BALVORE_CROSS_TRIPLE aarch64-linux-gnu)
set(BALVORE_CROSS_PROCESSOR aarch64)
set(BALVORE_CROSS_LOADER ld-linux-aarch64.so.1)
set(BALVORE_QEMU qemu-aarch64)
set(BALVORE_DEBIAN_ARCHITECTURE arm64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
