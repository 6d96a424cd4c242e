# cmake -DGENERATOR=... -DDATA=... -DTABLES=... -DOUT=... -P check-width-tables.cmake: makes the
# character widths' tables anew from the Unicode data in DATA and fails unless they are the
# committed TABLES byte for byte, so a change to the generator's rules shows without anyone
# having to make the tables again. Says it skipped where the data is not there.
foreach(file UnicodeData.txt EastAsianWidth.txt PropList.txt)
  if(NOT EXISTS "${DATA}/${file}")
    message("[  SKIPPED ] no ${DATA}/${file} (apt-get install unicode-data)")
    return()
  endif()
endforeach()
execute_process(COMMAND "${GENERATOR}" "${DATA}/UnicodeData.txt" "${DATA}/EastAsianWidth.txt"
                        "${DATA}/PropList.txt" "${OUT}"
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "make_width_tables failed")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT}" "${TABLES}"
                RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "the tables made from ${DATA} differ from ${TABLES}: diff ${OUT} ${TABLES}")
endif()
message("the tables made from ${DATA} are the committed ones")
