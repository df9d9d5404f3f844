# libdeflate, the decoder of whole blocks (archive/inflate.cpp). The native build links the
# system's (Debian's libdeflate-dev), the win64 build the static one scripts/setup builds
# from Debian's source package into QUOR_DEPS_WIN64. The sanitizer and fuzz builds link the
# static one scripts/setup builds there with the same instrumentation as the code, and a
# configure check proves it, as for zlib (cmake/zlib.cmake): a deliberate overrun inside
# the decoder must be stopped by AddressSanitizer.

if(QUOR_DEPS_INSTRUMENTED)
  set(deflate_hints NO_DEFAULT_PATH PATHS ${QUOR_DEPS_INSTRUMENTED})
  # A cache filled by an earlier configure may still name another libdeflate.
  foreach(var LIBDEFLATE_LIBRARY LIBDEFLATE_INCLUDE_DIR)
    if(${var} AND NOT ${var} MATCHES "^${QUOR_DEPS_INSTRUMENTED}/")
      unset(${var} CACHE)
    endif()
  endforeach()
endif()
if(WIN32 OR QUOR_DEPS_INSTRUMENTED)
  set(deflate_names libdeflate.a)
else()
  set(deflate_names deflate)
endif()
find_path(LIBDEFLATE_INCLUDE_DIR libdeflate.h PATH_SUFFIXES include ${deflate_hints})
find_library(LIBDEFLATE_LIBRARY NAMES ${deflate_names} PATH_SUFFIXES lib ${deflate_hints})
if(NOT LIBDEFLATE_INCLUDE_DIR OR NOT LIBDEFLATE_LIBRARY)
  message(FATAL_ERROR "libdeflate not found (${LIBDEFLATE_LIBRARY}, ${LIBDEFLATE_INCLUDE_DIR}): run scripts/setup")
endif()
add_library(quor_libdeflate UNKNOWN IMPORTED)
set_target_properties(quor_libdeflate PROPERTIES IMPORTED_LOCATION ${LIBDEFLATE_LIBRARY}
                                                 INTERFACE_INCLUDE_DIRECTORIES ${LIBDEFLATE_INCLUDE_DIR})
message(STATUS "libdeflate: ${LIBDEFLATE_LIBRARY}")

if(NOT QUOR_DEPS_INSTRUMENTED)
  return()
endif()
# The check runs again only when the library changes.
file(SHA256 ${LIBDEFLATE_LIBRARY} deflate_hash)
if(NOT QUOR_LIBDEFLATE_CHECKED STREQUAL deflate_hash)
  set(flags ${QUOR_SANITIZER_FLAGS})
  string(REPLACE ";" " " flags "${flags}")
  try_run(run_result compile_result ${CMAKE_BINARY_DIR}/libdeflate-check
          ${CMAKE_CURRENT_LIST_DIR}/libdeflate_overrun_check.c
          CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${LIBDEFLATE_INCLUDE_DIR}" "-DCMAKE_C_FLAGS=-g ${flags}"
          LINK_OPTIONS -fsanitize=address,undefined
          LINK_LIBRARIES ${LIBDEFLATE_LIBRARY}
          COMPILE_OUTPUT_VARIABLE compile_output
          RUN_OUTPUT_VARIABLE run_output)
  if(NOT compile_result)
    message(FATAL_ERROR "The libdeflate check does not build:\n${compile_output}")
  endif()
  if(run_result EQUAL 0 OR NOT run_output MATCHES "heap-buffer-overflow" OR NOT run_output MATCHES "#0 [^\n]* in deflate_decompress")
    message(FATAL_ERROR "${LIBDEFLATE_LIBRARY} is not instrumented: an overrun inside the decoder went unseen "
                        "(exit ${run_result}):\n${run_output}\nRun scripts/setup.")
  endif()
  string(REGEX MATCH "ERROR: AddressSanitizer: [^\n]*" report "${run_output}")
  string(REGEX MATCH "#0 [^\n]*" frame "${run_output}")
  message(STATUS "libdeflate: instrumented: an overrun inside the decoder ends in ${report} ${frame}")
  set(QUOR_LIBDEFLATE_CHECKED ${deflate_hash} CACHE INTERNAL "The instrumented libdeflate that passed the check")
endif()
