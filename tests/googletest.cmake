# GoogleTest built for the target from its sources, as Debian's googletest package ships them.
set(BTNDIM_GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH
    "GoogleTest's source folder, built for the target in a cross-build")
if(NOT EXISTS "${BTNDIM_GOOGLETEST_SOURCE}/CMakeLists.txt")
  message(FATAL_ERROR "No GoogleTest sources in ${BTNDIM_GOOGLETEST_SOURCE} "
                      "(Debian: apt-get install googletest)")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# Its code is not held to our warnings.
set(saved_flags "${CMAKE_CXX_FLAGS}")
set(CMAKE_CXX_FLAGS "${saved_flags} -w")
add_subdirectory("${BTNDIM_GOOGLETEST_SOURCE}" "${PROJECT_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
set(CMAKE_CXX_FLAGS "${saved_flags}")
# Its CMake code defines GTest::gtest and GTest::gtest_main, as find_package(GTest) does.
