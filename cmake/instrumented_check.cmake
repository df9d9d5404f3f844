# The proof that a third-party decoder linked into the sanitizer and fuzz builds is
# instrumented like the code: a deliberate overrun inside it (CHECK_SOURCE) must end in an
# AddressSanitizer report whose first frame matches FRAME. The check runs again only when
# the library changes (its hash is kept in the cache as <NAME>_CHECKED).
function(quor_check_instrumented NAME LIBRARY INCLUDE_DIRS CHECK_SOURCE FRAME)
  string(TOUPPER "QUOR_${NAME}_CHECKED" checked_var)
  file(SHA256 ${LIBRARY} hash)
  if("${${checked_var}}" STREQUAL hash)
    return()
  endif()
  set(flags ${QUOR_SANITIZER_FLAGS})
  string(REPLACE ";" " " flags "${flags}")
  try_run(run_result compile_result ${CMAKE_BINARY_DIR}/${NAME}-check ${CHECK_SOURCE}
          CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${INCLUDE_DIRS}" "-DCMAKE_C_FLAGS=-g ${flags}"
          LINK_OPTIONS -fsanitize=address,undefined
          LINK_LIBRARIES ${LIBRARY}
          COMPILE_OUTPUT_VARIABLE compile_output
          RUN_OUTPUT_VARIABLE run_output)
  if(NOT compile_result)
    message(FATAL_ERROR "The ${NAME} check does not build:\n${compile_output}")
  endif()
  if(run_result EQUAL 0 OR NOT run_output MATCHES "heap-buffer-overflow" OR NOT run_output MATCHES "#0 [^\n]* in ${FRAME}")
    message(FATAL_ERROR "${LIBRARY} is not instrumented: an overrun inside ${NAME} went unseen "
                        "(exit ${run_result}):\n${run_output}\nRun scripts/setup.")
  endif()
  string(REGEX MATCH "ERROR: AddressSanitizer: [^\n]*" report "${run_output}")
  string(REGEX MATCH "#0 [^\n]*" frame "${run_output}")
  message(STATUS "${NAME}: ${LIBRARY} is instrumented: an overrun inside it ends in ${report} ${frame}")
  set(${checked_var} ${hash} CACHE INTERNAL "The instrumented ${NAME} that passed the check")
endfunction()
