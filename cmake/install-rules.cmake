include(GNUInstallDirs)
# Folders made by the installation get these modes, not the builder's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(WIN32)
  # What a Windows user unpacks: the program, a short text of its own in Windows' line ends, and
  # the licence, side by side.
  configure_file("${PROJECT_SOURCE_DIR}/packaging/README-windows.txt"
                 "${PROJECT_BINARY_DIR}/README.txt" @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS btndim RUNTIME DESTINATION .)
  install(FILES "${PROJECT_BINARY_DIR}/README.txt" "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION .)
  return()
endif()

# Before anything is installed, the folders the install is about to make are noted, so the
# uninstall can take away those that it leaves empty, and no more.
install(CODE "
  set(new_folders \"\")
  foreach(folder \"${CMAKE_INSTALL_BINDIR}\" \"${CMAKE_INSTALL_MANDIR}/man1\"
                 \"${CMAKE_INSTALL_DOCDIR}\")
    set(path \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${folder}\")
    while(NOT IS_DIRECTORY \"\${path}\")
      list(APPEND new_folders \"\${path}\")
      get_filename_component(path \"\${path}\" DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES new_folders)
  file(WRITE \"${PROJECT_BINARY_DIR}/install_new_folders.txt\" \"\${new_folders}\")
")
install(TARGETS btndim RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

# The manual page and the changelog gzipped as Debian wants them: best compression, no name or
# time stamp, so the same sources give the same bytes.
find_program(BTNDIM_GZIP gzip REQUIRED)
set(man_page_gz "${PROJECT_BINARY_DIR}/docs/btndim.1.gz")
set(changelog_gz "${PROJECT_BINARY_DIR}/docs/changelog.gz")
add_custom_command(OUTPUT "${man_page_gz}" "${changelog_gz}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/docs"
  COMMAND "${BTNDIM_GZIP}" -9n -c "${PROJECT_SOURCE_DIR}/docs/btndim.1" > "${man_page_gz}"
  COMMAND "${BTNDIM_GZIP}" -9n -c "${PROJECT_SOURCE_DIR}/packaging/changelog" > "${changelog_gz}"
  DEPENDS "${PROJECT_SOURCE_DIR}/docs/btndim.1" "${PROJECT_SOURCE_DIR}/packaging/changelog"
  VERBATIM)
add_custom_target(compressed_docs ALL DEPENDS "${man_page_gz}" "${changelog_gz}")
install(FILES "${man_page_gz}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
configure_file("${PROJECT_SOURCE_DIR}/packaging/copyright.in" "${PROJECT_BINARY_DIR}/docs/copyright"
               @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/docs/copyright" "${changelog_gz}"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# The way back: removes what the install put there, and the folders it made that are then empty.
add_custom_target(uninstall
  COMMAND "${CMAKE_COMMAND}" "-DBINARY_DIR=${PROJECT_BINARY_DIR}"
          -P "${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake"
  VERBATIM)
