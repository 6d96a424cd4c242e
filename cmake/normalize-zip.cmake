# Run by cpack once it has made the Windows zip (CPACK_POST_BUILD_SCRIPTS). CPack's zip carries
# each file's time, the builder's umask and user, and the folder's order; this makes it again
# with Info-ZIP from its contents: folders and the program 0755, other files 0644, every time
# stamp SOURCE_DATE_EPOCH (cpack-per-generator.cmake sets it), no owner, the entries in a fixed
# order, so its bytes are the same whoever builds it.
include("${CMAKE_CURRENT_LIST_DIR}/package-modes.cmake")
find_program(BTNDIM_ZIP zip)
if(NOT BTNDIM_ZIP)
  message(FATAL_ERROR "zip is needed to make the Windows zip (Debian: zip)")
endif()
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  message(FATAL_ERROR "no SOURCE_DATE_EPOCH and no git history to take the zip's time from")
endif()
string(TIMESTAMP stamp "%Y%m%d%H%M.%S" UTC)
# Info-ZIP writes times in the local zone, as the DOS format has no other.
set(ENV{TZ} UTC)
foreach(zip IN LISTS CPACK_PACKAGE_FILES)
  if(NOT zip MATCHES "\\.zip$")
    continue()
  endif()
  set(tree "${zip}.tree")
  file(REMOVE_RECURSE "${tree}")
  file(MAKE_DIRECTORY "${tree}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${zip}" WORKING_DIRECTORY "${tree}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not unpack ${zip}")
  endif()
  btndim_package_modes("${tree}" "\\.exe$")
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${tree}" "${tree}/*")
  list(SORT entries)
  foreach(entry IN LISTS entries)
    execute_process(COMMAND touch -h -t "${stamp}" "${tree}/${entry}")
  endforeach()
  file(REMOVE "${zip}")
  # -X: no owner or other extra fields; -D: no entries of their own for folders.
  execute_process(COMMAND "${BTNDIM_ZIP}" -q -X -D -9 "${zip}" ${entries}
                  WORKING_DIRECTORY "${tree}" RESULT_VARIABLE failed)
  file(REMOVE_RECURSE "${tree}")
  if(failed)
    message(FATAL_ERROR "zip could not make ${zip} again")
  endif()
endforeach()
