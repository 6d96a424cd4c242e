# cmake -DBINARY_DIR=... -DVERSION=... -DWINE=... -DMAKE_SAMPLE_ICONS=... -P zip_test.cmake: makes
# the Windows zip, checks what it holds, and runs the btndim.exe unpacked from it under Wine.
set(zip "${BINARY_DIR}/packages/btndim-${VERSION}-win64.zip")
set(work "${BINARY_DIR}/zip_test")
file(REMOVE_RECURSE "${work}" "${zip}")
file(MAKE_DIRECTORY "${work}")

execute_process(COMMAND cpack -G ZIP --config "${BINARY_DIR}/CPackConfig.cmake"
                WORKING_DIRECTORY "${BINARY_DIR}" RESULT_VARIABLE result OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT EXISTS "${zip}")
  message(FATAL_ERROR "cpack made no ${zip}:\n${output}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${zip}" WORKING_DIRECTORY "${work}"
                RESULT_VARIABLE result)
set(top "${work}/btndim-${VERSION}-win64")
foreach(file btndim.exe README.txt LICENSE)
  if(NOT EXISTS "${top}/${file}")
    message(FATAL_ERROR "the zip holds no ${file}")
  endif()
endforeach()
file(GLOB held RELATIVE "${top}" "${top}/*")
list(LENGTH held count)
if(NOT count EQUAL 3)
  message(FATAL_ERROR "the zip holds more than btndim.exe, README.txt and LICENSE: ${held}")
endif()
# The text a Windows user opens in Notepad: every line ends in CR LF.
# Read as bytes, since CMake's text read drops carriage returns; the text is ASCII, so no byte's
# hex digits run into the next byte's to fake a match.
file(READ "${top}/README.txt" readme HEX)
string(REGEX MATCHALL "0d0a" crlf "${readme}")
string(REGEX MATCHALL "0a" lf "${readme}")
list(LENGTH crlf crlf_count)
list(LENGTH lf lf_count)
if(crlf_count EQUAL 0 OR NOT crlf_count EQUAL lf_count)
  message(FATAL_ERROR "README.txt has lines that do not end in CR LF")
endif()

# Our own sample icons, made by the Windows build of our generator, then btndim from the zip, in
# a session of its own: no console, so it converts silently and does not wait.
execute_process(COMMAND "${WINE}" "${MAKE_SAMPLE_ICONS}" icons WORKING_DIRECTORY "${work}"
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make_sample_icons failed under Wine")
endif()
execute_process(COMMAND setsid -w "${WINE}" "${top}/btndim.exe" WORKING_DIRECTORY "${work}/icons"
                INPUT_FILE /dev/null RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "btndim.exe from the zip exited with ${result}")
endif()
foreach(copy DISattack.tga DISdefend.tga DISheal.tga DISSHIELD.TGA)
  if(NOT EXISTS "${work}/icons/${copy}")
    message(FATAL_ERROR "btndim.exe from the zip made no ${copy}")
  endif()
endforeach()
if(EXISTS "${work}/icons/DISbanner_large.tga")
  message(FATAL_ERROR "btndim.exe from the zip copied an icon that is too big")
endif()
message(STATUS "the zip holds btndim.exe, README.txt and LICENSE, and its btndim.exe works")
