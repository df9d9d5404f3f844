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
quor_import_library(libdeflate quor_libdeflate LIBDEFLATE libdeflate.h NAMES ${deflate_names} HINTS ${deflate_hints})

if(NOT QUOR_DEPS_INSTRUMENTED)
  return()
endif()
quor_check_instrumented(libdeflate ${LIBDEFLATE_LIBRARY} ${LIBDEFLATE_INCLUDE_DIR}
                        ${CMAKE_CURRENT_LIST_DIR}/libdeflate_overrun_check.c deflate_decompress)
