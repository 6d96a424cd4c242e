# The packages of what the install rules install, made by cpack in the build folder: a Debian
# package on Linux, a zip on Windows.
set(CPACK_PACKAGE_NAME btndim)
set(CPACK_PACKAGE_VENDOR "btndim")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
# The source package (cpack --config CPackSourceConfig.cmake) leaves out what git ignores and git
# itself, so from a checkout it holds the tracked files; `git archive` makes the same tarball
# from the repository alone.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/\\\\.cache/" "/corpus/" "/crash-"
    "compile_commands\\\\.json$")

# Every package's time stamps: SOURCE_DATE_EPOCH, or the last commit's time where it is unset.
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${PROJECT_SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" log -1 --format=%ct
                  WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
                  OUTPUT_VARIABLE CPACK_BTNDIM_SOURCE_DATE_EPOCH
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()

set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/cpack-per-generator.cmake")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  # The same zip whoever builds it: its entries made again in a fixed order, each stamped with
  # the time above (normalize-zip.cmake).
  set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/normalize-zip.cmake")
  set(CPACK_PACKAGE_FILE_NAME "btndim-${PROJECT_VERSION}-win64")
  include(CPack)
  return()
endif()

set(BTNDIM_PACKAGE_MAINTAINER "btndim maintainers <btndim@example.org>" CACHE STRING
    "Maintainer named in the Debian package")
set(CPACK_GENERATOR DEB)
# The same package whoever builds it: fixed modes (normalize-deb.cmake), the time stamps above,
# and the architecture the
# target's (a cross-build's toolchain file names it; dpkg's is the host's).
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/normalize-deb.cmake")
if(BTNDIM_DEB_ARCHITECTURE)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${BTNDIM_DEB_ARCHITECTURE}")
endif()
set(CPACK_PACKAGE_CONTACT "${BTNDIM_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "disabled look of TGA button icons")
# Lines of at most 80 columns, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION
    "btndim is run in a folder of TGA button icons. For every icon of at most
64 x 64 pixels it writes a darker copy beside it, named DIS + the icon's
name: the disabled look. It reads every TGA form paint programs write,
never changes an input and never replaces an existing file.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BTNDIM_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The library versions the binary needs, worked out by dpkg-shlibdeps from the binary itself.
# Without it CPack would quietly make a package with no dependencies; packaging fails instead.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
find_program(BTNDIM_DPKG_SHLIBDEPS dpkg-shlibdeps)
set(CPACK_BTNDIM_DPKG_SHLIBDEPS "${BTNDIM_DPKG_SHLIBDEPS}")  # for cpack-per-generator.cmake
include(CPack)
