# A Debian package of what the install rules install: cpack in the build folder.
set(BTNDIM_PACKAGE_MAINTAINER "btndim maintainers <btndim@example.org>" CACHE STRING
    "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME btndim)
set(CPACK_PACKAGE_VENDOR "btndim")
set(CPACK_PACKAGE_CONTACT "${BTNDIM_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "btndim is run in a folder of TGA button icons. For every icon of at most 64 x 64
pixels it writes a darker copy beside it, named DIS + the icon's name: the disabled look.
It never changes an input and never replaces an existing file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BTNDIM_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The library versions the binary needs, worked out by dpkg-shlibdeps from the binary itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
include(CPack)
