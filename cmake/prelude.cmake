# Refuse in-source builds: they mix generated files into the source tree.
if(CMAKE_SOURCE_DIR STREQUAL CMAKE_BINARY_DIR)
  message(FATAL_ERROR "In-source builds are not supported. Use a preset, e.g. "
                      "'cmake --workflow --preset test', or pass -B <build dir>.")
endif()
