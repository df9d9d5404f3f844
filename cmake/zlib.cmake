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

quor_check_instrumented(zlib "${ZLIB_LIBRARIES}" "${ZLIB_INCLUDE_DIRS}" ${CMAKE_CURRENT_LIST_DIR}/zlib_overrun_check.c inflate)
