# Cross-build for 32-bit ARM Linux with hardware floating point (Debian:
# g++-arm-linux-gnueabihf); the tests run under qemu-user (Debian: qemu-user).
set(CMAKE_SYSTEM_PROCESSOR arm)
set(BTNDIM_CROSS_TRIPLET arm-linux-gnueabihf)
set(BTNDIM_CROSS_QEMU qemu-arm)
set(BTNDIM_CROSS_DEB_ARCHITECTURE armhf)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake")
