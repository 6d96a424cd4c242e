# How every target of ours is compiled. The distribution's own flags come from the environment
# and reach every target: CXXFLAGS and LDFLAGS through CMake itself, CPPFLAGS, which CMake does
# not read for C++, here. Warnings come with the target btndim_warnings, which each of our
# targets links, and they become errors only where a preset sets CMAKE_COMPILE_WARNING_AS_ERROR,
# as the developers' and CI's presets do.

add_library(btndim_warnings INTERFACE)
target_compile_options(btndim_warnings INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
                                 -Wold-style-cast -Wformat=2 -Wnon-virtual-dtor>)

# Every target of ours in C++17, whatever the compiler's default (clang 14's is C++14).
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)

# 32-bit systems: the calls with 64-bit file offsets, so a folder whose entries have large
# offsets (ext4 under emulation) still lists and a file over 2 GiB still opens. Not
# _TIME_BITS=64: btndim keeps no time of its own, and with glibc 2.36's fortified <poll.h>
# (Debian 12) it makes ppoll() call the 32-bit-time entry with a 64-bit timespec, so every timed
# wait ends at once.
if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND NOT WIN32)
  add_compile_definitions(_FILE_OFFSET_BITS=64)
endif()

if(DEFINED ENV{CPPFLAGS} AND NOT "$ENV{CPPFLAGS}" STREQUAL "")
  separate_arguments(btndim_cppflags UNIX_COMMAND "$ENV{CPPFLAGS}")
  add_compile_options(${btndim_cppflags})
endif()

# Hardened by default, as Debian's dpkg-buildflags makes a program: stack protector, fortified
# library calls where the code is optimized, a position-independent executable, and relocations
# read-only and bound at start. ELF systems only; not under the sanitizers, which bring their
# own checks.
option(BTNDIM_HARDENING "Build with the hardening flags of a Debian package" ON)
if(BTNDIM_HARDENING AND NOT WIN32 AND NOT BTNDIM_SANITIZE
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-fstack-protector-strong)
  # Where the compiler and the target take them, as the next Debian and Ubuntu default to: a
  # stack never grown past its guard page in one step, and control-flow protection (x86 only).
  include(CheckCXXCompilerFlag)
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "BTNDIM_HAS${flag}" has_flag)
    check_cxx_compiler_flag(${flag} ${has_flag})
    if(${has_flag})
      add_compile_options(${flag})
    endif()
  endforeach()
  # A level given by the environment stands; a second, different definition would be a warning.
  if(NOT "${CMAKE_CXX_FLAGS} $ENV{CPPFLAGS}" MATCHES "_FORTIFY_SOURCE")
    add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  endif()
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
