# Read by cpack for each generator it runs (configured through CPACK_* variables). The Debian package installs under /usr; the source
# package and the zip hold their files at the top.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND CPACK_BTNDIM_SOURCE_DATE_EPOCH)
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_BTNDIM_SOURCE_DATE_EPOCH}")
endif()
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  # Without dpkg-shlibdeps (found at configure time) a package without its dependencies would
  # install and then fail to run, so none is made.
  if(NOT CPACK_BTNDIM_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "dpkg-shlibdeps is needed to work out the package's dependencies "
                        "(Debian: apt-get install dpkg-dev); then configure again")
  endif()
endif()
