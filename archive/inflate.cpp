#include "archive/inflate.h"

#include <libdeflate.h>

#include <memory>

namespace archive {

namespace {

struct FreeDecompressor {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// One decompressor per thread, kept: it holds its decode tables (about 10 KB).
libdeflate_decompressor* Decompressor() {
  thread_local std::unique_ptr<libdeflate_decompressor, FreeDecompressor> decompressor;
  if (!decompressor) decompressor.reset(libdeflate_alloc_decompressor());
  return decompressor.get();
}

}  // namespace

bool InflateBlock(const uint8_t* source, size_t sourceSize, uint8_t* dest, size_t capacity, size_t& produced) {
  produced = 0;
  libdeflate_decompressor* decompressor = Decompressor();
  if (decompressor == nullptr) return false;
  // With both counts asked for, libdeflate accepts a stream that ends before Capacity
  // and ignores the bytes after its Adler-32, as zlib's inflate does. The header (method,
  // window, check bits, no preset dictionary) and the Adler-32 are checked either way.
  size_t consumed = 0, written = 0;
  if (libdeflate_zlib_decompress_ex(decompressor, source, sourceSize, dest, capacity, &consumed, &written) !=
      LIBDEFLATE_SUCCESS)
    return false;
  produced = written;
  return true;
}

}  // namespace archive
