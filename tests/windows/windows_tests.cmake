# The Windows tests, run under Wine: the unit tests as the target's own executable, and the
# end-to-end tests, which run btndim.exe under Wine on a pseudo-terminal, from the host.

if(NOT BTNDIM_WINE)
  add_test(NAME windows.wine_not_found
    COMMAND "${CMAKE_COMMAND}" -E echo "[  SKIPPED ] Wine not found (apt-get install wine wine64)")
  set_tests_properties(windows.wine_not_found PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  return()
endif()

# Wine in a prefix of its own, headless and quiet.
set(wine_prefix "${PROJECT_BINARY_DIR}/wine/prefix")
set(wine_environment
  "WINEPREFIX=${wine_prefix}"
  "WINEARCH=win64"
  "WINEDEBUG=-all"
  "WINEDLLOVERRIDES=mscoree,mshtml="
  "TMPDIR=${PROJECT_BINARY_DIR}/wine/tmp")

add_test(NAME wine.start COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/windows/wine_session.sh" start)
add_test(NAME wine.stop COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/windows/wine_session.sh" stop)
set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)

add_test(NAME windows.unit_tests COMMAND unit_tests)
set_tests_properties(windows.unit_tests PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300)

add_test(NAME windows.oom_tests COMMAND oom_tests)
set_tests_properties(windows.oom_tests PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300)

add_test(NAME windows.flush_failure_tests COMMAND flush_failure_tests)
set_tests_properties(windows.flush_failure_tests PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300)

# The real flush: each copy's FlushFileBuffers, seen as Wine's fsync of its temporary file, before
# the rename that names it.
add_test(NAME windows.flush_trace
  COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/windows/flush_trace.sh" "${BTNDIM_WINE}"
          "$<TARGET_FILE:btndim>" "$<TARGET_FILE:make_sample_icons>")
set_tests_properties(windows.flush_trace PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300
                     SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")

set(windows_tests wine.start wine.stop windows.unit_tests windows.oom_tests
                  windows.flush_failure_tests windows.flush_trace)
set_tests_properties(${windows_tests} PROPERTIES
  ENVIRONMENT "${wine_environment}"
  ENVIRONMENT_MODIFICATION "DISPLAY=unset:")

# The end-to-end tests are host programs: they give btndim.exe a pseudo-terminal, which only the
# host has. They come from a native build of this same source tree beside this one.
include(ExternalProject)
set(host_build "${PROJECT_BINARY_DIR}/host")
ExternalProject_Add(host_e2e_tests
  SOURCE_DIR "${PROJECT_SOURCE_DIR}"
  BINARY_DIR "${host_build}"
  CMAKE_GENERATOR "${CMAKE_GENERATOR}"
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS}"
             "-DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}"
  BUILD_COMMAND "${CMAKE_COMMAND}" --build "${host_build}" --target e2e_tests
  BUILD_BYPRODUCTS "${host_build}/tests/e2e_tests"
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)
add_dependencies(unit_tests host_e2e_tests)

# The end-to-end tests that mean the same on Windows, by suite: BtndimTest holds them, and
# BtndimPosixTest the ones about links, FIFOs, control bytes in names, signals and file-size
# limits, which are POSIX matters. A filter that selects nothing fails.
add_test(NAME windows.BtndimTest COMMAND "${host_build}/tests/e2e_tests" "--gtest_filter=BtndimTest.*")
set_tests_properties(windows.BtndimTest PROPERTIES
  FIXTURES_REQUIRED wine
  TIMEOUT 900
  FAIL_REGULAR_EXPRESSION "Running 0 tests"
  ENVIRONMENT "${wine_environment};BTNDIM_TEST_EXE=$<TARGET_FILE:btndim>;BTNDIM_TEST_WINE=${BTNDIM_WINE}"
  ENVIRONMENT_MODIFICATION "DISPLAY=unset:")

# btndim.exe killed outright at random moments of a run: only inputs and whole copies are left,
# never a temporary file.
add_test(NAME windows.KillTest COMMAND "${host_build}/tests/e2e_tests"
  "--gtest_filter=Ways/KillTest.AKillAtAnyMomentLeavesOnlyCompleteCopies/WithoutATerminal")
set_tests_properties(windows.KillTest PROPERTIES
  FIXTURES_REQUIRED wine
  TIMEOUT 900
  FAIL_REGULAR_EXPRESSION "Running 0 tests"
  ENVIRONMENT "${wine_environment};BTNDIM_TEST_EXE=$<TARGET_FILE:btndim>;BTNDIM_TEST_WINE=${BTNDIM_WINE}"
  ENVIRONMENT_MODIFICATION "DISPLAY=unset:")

# The zip a Windows user downloads: made by cpack as the package step makes it, unpacked, and its
# btndim.exe run under Wine, with no console, in a folder of our sample icons.
add_test(NAME windows.zip
  COMMAND "${CMAKE_COMMAND}" "-DBINARY_DIR=${PROJECT_BINARY_DIR}" "-DVERSION=${PROJECT_VERSION}"
          "-DWINE=${BTNDIM_WINE}" "-DMAKE_SAMPLE_ICONS=$<TARGET_FILE:make_sample_icons>"
          -P "${CMAKE_CURRENT_SOURCE_DIR}/windows/zip_test.cmake")
set_tests_properties(windows.zip PROPERTIES
  FIXTURES_REQUIRED wine
  TIMEOUT 300
  ENVIRONMENT "${wine_environment}"
  ENVIRONMENT_MODIFICATION "DISPLAY=unset:")
