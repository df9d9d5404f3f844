# zopfli, the strongest block compressor (quorpack build --best; archive/block_encoder.cpp).
# The Linux builds link the system's (Debian's libzopfli-dev): it only compresses our own
# files, so the sanitizer and fuzz builds need no instrumented copy. The win64 build links
# the static one scripts/setup builds from Debian's source package into QUOR_DEPS_WIN64.
# Only quorpack calls the encoder: the installer stub never pulls it in.
if(WIN32)
  set(zopfli_names libzopfli.a)
else()
  set(zopfli_names zopfli)
endif()
find_path(ZOPFLI_INCLUDE_DIR zopfli/zopfli.h PATH_SUFFIXES include)
find_library(ZOPFLI_LIBRARY NAMES ${zopfli_names} PATH_SUFFIXES lib)
if(NOT ZOPFLI_INCLUDE_DIR OR NOT ZOPFLI_LIBRARY)
  message(FATAL_ERROR "zopfli not found (${ZOPFLI_LIBRARY}, ${ZOPFLI_INCLUDE_DIR}): run scripts/setup")
endif()
add_library(quor_zopfli UNKNOWN IMPORTED)
set_target_properties(quor_zopfli PROPERTIES IMPORTED_LOCATION ${ZOPFLI_LIBRARY}
                                             INTERFACE_INCLUDE_DIRECTORIES ${ZOPFLI_INCLUDE_DIR})
message(STATUS "zopfli: ${ZOPFLI_LIBRARY}")
