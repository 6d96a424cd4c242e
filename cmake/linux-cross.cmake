# Shared by the toolchain files of the Linux cross-builds: Debian's cross compiler for
# BTNDIM_CROSS_TRIPLET, its libraries in /usr/TRIPLET, and the programs run under qemu-user
# (BTNDIM_CROSS_QEMU), which finds the target's dynamic loader and libraries there.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${BTNDIM_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${BTNDIM_CROSS_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${BTNDIM_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
# Headers that are the same for every architecture (stb_image) come from the host too.
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The architecture Debian gives the package, as dpkg --print-architecture says on the target.
set(BTNDIM_DEB_ARCHITECTURE ${BTNDIM_CROSS_DEB_ARCHITECTURE})
find_program(BTNDIM_QEMU ${BTNDIM_CROSS_QEMU})
if(BTNDIM_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${BTNDIM_QEMU};-L;/usr/${BTNDIM_CROSS_TRIPLET}")
endif()
