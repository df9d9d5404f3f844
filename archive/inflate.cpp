#include "archive/inflate.h"

#include <libdeflate.h>

#include <memory>

#include "archive/deflate_rules.h"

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

constexpr size_t kZlibHeader = 2;

}  // namespace

bool DecodeZlibBlock(const uint8_t* source, size_t sourceSize, uint8_t* dest, size_t capacity, size_t& produced) {
  produced = 0;
  libdeflate_decompressor* decompressor = Decompressor();
  if (decompressor == nullptr) return false;
  // With both counts asked for, libdeflate accepts a stream that ends before Capacity
  // and ignores the bytes after its Adler-32, as zlib's inflate does.
  size_t consumed = 0, written = 0;
  if (libdeflate_zlib_decompress_ex(decompressor, source, sourceSize, dest, capacity, &consumed, &written) !=
      LIBDEFLATE_SUCCESS)
    return false;
  produced = written;
  return true;
}

bool ZlibAcceptsBlock(const uint8_t* source, size_t sourceSize) {
  return sourceSize >= kZlibHeader && ZlibAcceptsDeflate(source + kZlibHeader, sourceSize - kZlibHeader);
}

bool InflateBlock(const uint8_t* source, size_t sourceSize, uint8_t* dest, size_t capacity, size_t& produced) {
  return DecodeZlibBlock(source, sourceSize, dest, capacity, produced) && ZlibAcceptsBlock(source, sourceSize);
}

}  // namespace archive
