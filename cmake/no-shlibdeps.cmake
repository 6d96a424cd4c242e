# Read by cpack where dpkg-shlibdeps was not found at configure time: a Debian package without
# its dependencies would install and then fail to run, so none is made.
if(CPACK_GENERATOR STREQUAL "DEB")
  message(FATAL_ERROR "dpkg-shlibdeps is needed to work out the package's dependencies "
                      "(Debian: apt-get install dpkg-dev); then configure again")
endif()
