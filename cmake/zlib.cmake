# zlib. The native and win64 builds link the system's. The sanitizer and fuzz builds set
# QUOR_DEPS_INSTRUMENTED (their presets do) and link the static zlib that scripts/setup
# builds there from Debian's source package with the same instrumentation as the code, so
# that an overrun inside inflate is reported like one in our own code. A configure check
# proves it: a deliberate overrun inside inflate must be stopped by AddressSanitizer.

if(NOT QUOR_DEPS_INSTRUMENTED)
  find_package(ZLIB REQUIRED)
  return()
endif()

if(NOT EXISTS ${QUOR_DEPS_INSTRUMENTED}/lib/libz.a)
  message(FATAL_ERROR "No instrumented zlib in ${QUOR_DEPS_INSTRUMENTED}: run scripts/setup")
endif()
# A cache filled by an earlier configure may still name the system's zlib.
foreach(var ZLIB_LIBRARY ZLIB_LIBRARY_RELEASE ZLIB_LIBRARY_DEBUG ZLIB_INCLUDE_DIR)
  if(${var} AND NOT ${var} MATCHES "^${QUOR_DEPS_INSTRUMENTED}/")
    unset(${var} CACHE)
  endif()
endforeach()
set(ZLIB_ROOT ${QUOR_DEPS_INSTRUMENTED})
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
if(NOT ZLIB_LIBRARIES MATCHES "^${QUOR_DEPS_INSTRUMENTED}/" OR NOT ZLIB_INCLUDE_DIRS MATCHES "^${QUOR_DEPS_INSTRUMENTED}/")
  message(FATAL_ERROR "zlib found outside ${QUOR_DEPS_INSTRUMENTED}: ${ZLIB_LIBRARIES} ${ZLIB_INCLUDE_DIRS}")
endif()

# The check runs again only when the library changes.
file(SHA256 ${ZLIB_LIBRARIES} zlib_hash)
if(NOT QUOR_ZLIB_CHECKED STREQUAL zlib_hash)
  set(flags ${QUOR_SANITIZER_FLAGS})
  string(REPLACE ";" " " flags "${flags}")
  try_run(run_result compile_result ${CMAKE_BINARY_DIR}/zlib-check ${CMAKE_CURRENT_LIST_DIR}/zlib_overrun_check.c
          CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${ZLIB_INCLUDE_DIRS}" "-DCMAKE_C_FLAGS=-g ${flags}"
          LINK_OPTIONS -fsanitize=address,undefined
          LINK_LIBRARIES ${ZLIB_LIBRARIES}
          COMPILE_OUTPUT_VARIABLE compile_output
          RUN_OUTPUT_VARIABLE run_output)
  if(NOT compile_result)
    message(FATAL_ERROR "The zlib check does not build:\n${compile_output}")
  endif()
  if(run_result EQUAL 0 OR NOT run_output MATCHES "heap-buffer-overflow" OR NOT run_output MATCHES "#0 [^\n]* in inflate")
    message(FATAL_ERROR "${ZLIB_LIBRARIES} is not instrumented: an overrun inside inflate went unseen "
                        "(exit ${run_result}):\n${run_output}\nRun scripts/setup.")
  endif()
  string(REGEX MATCH "ERROR: AddressSanitizer: [^\n]*" report "${run_output}")
  string(REGEX MATCH "#0 [^\n]*" frame "${run_output}")
  message(STATUS "zlib: ${ZLIB_LIBRARIES} is instrumented: an overrun inside inflate ends in ${report} ${frame}")
  set(QUOR_ZLIB_CHECKED ${zlib_hash} CACHE INTERNAL "The instrumented zlib that passed the check")
endif()
