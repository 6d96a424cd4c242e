# Run by cpack once it has made the Debian package (CPACK_POST_BUILD_SCRIPTS). CPack gives the
# package's folders and its own members the builder's umask; this rebuilds the package with
# Debian's own dpkg-deb from its contents, folders and programs 0755, other files 0644, owned by
# root, time stamps from SOURCE_DATE_EPOCH, so its bytes are the same whoever builds it.
include("${CMAKE_CURRENT_LIST_DIR}/package-modes.cmake")
find_program(BTNDIM_DPKG_DEB dpkg-deb)
if(NOT BTNDIM_DPKG_DEB)
  message(FATAL_ERROR "dpkg-deb is needed to make the package (Debian: dpkg)")
endif()
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(tree "${deb}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND "${BTNDIM_DPKG_DEB}" --raw-extract "${deb}" "${tree}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dpkg-deb could not unpack ${deb}")
  endif()
  btndim_package_modes("${tree}" "/usr/bin/[^/]+$")
  file(CHMOD "${tree}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
       WORLD_READ WORLD_EXECUTE)
  execute_process(COMMAND "${BTNDIM_DPKG_DEB}" --root-owner-group -Zxz --build "${tree}" "${deb}"
                  OUTPUT_QUIET RESULT_VARIABLE failed)
  file(REMOVE_RECURSE "${tree}")
  if(failed)
    message(FATAL_ERROR "dpkg-deb could not rebuild ${deb}")
  endif()
endforeach()
