# cmake -DVERSION=X.Y.Z -DMAN_PAGE=... -DCHANGELOG=... -P check-versions.cmake: fails unless the
# manual page's header and the changelog's latest entry name the project's version.
file(STRINGS "${MAN_PAGE}" header REGEX "^\\.TH ")
if(NOT header MATCHES "\"btndim ${VERSION}\"")
  message(FATAL_ERROR "the manual page's .TH line names another version than ${VERSION}: ${header}")
endif()
file(STRINGS "${CHANGELOG}" entry LIMIT_COUNT 1)
if(NOT entry MATCHES "^btndim \\(${VERSION}\\) ")
  message(FATAL_ERROR "the changelog's latest entry is not for ${VERSION}: ${entry}")
endif()
