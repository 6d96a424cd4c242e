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
install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" "${changelog_gz}"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")
