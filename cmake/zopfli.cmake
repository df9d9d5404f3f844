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
quor_import_library(zopfli quor_zopfli ZOPFLI zopfli/zopfli.h NAMES ${zopfli_names})
