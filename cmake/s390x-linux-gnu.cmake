# Cross-build for IBM Z Linux, big-endian (Debian: g++-s390x-linux-gnu); the tests run under
# qemu-user (Debian: qemu-user).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(BTNDIM_CROSS_TRIPLET s390x-linux-gnu)
set(BTNDIM_CROSS_QEMU qemu-s390x)
set(BTNDIM_CROSS_DEB_ARCHITECTURE s390x)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake")
