# Cross-build for 64-bit ARM Linux (Debian: g++-aarch64-linux-gnu); the tests run under qemu-user
# (Debian: qemu-user).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(BTNDIM_CROSS_TRIPLET aarch64-linux-gnu)
set(BTNDIM_CROSS_QEMU qemu-aarch64)
set(BTNDIM_CROSS_DEB_ARCHITECTURE arm64)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake")
