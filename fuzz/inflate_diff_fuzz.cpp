// The block inflate (libdeflate) against zlib's inflate on the same bytes and capacity.
// Input: three bytes of output capacity (little-endian, the low 18 bits: up to 256 KiB,
// past the largest block), then the stored bytes of a compressed block.
//
// Oracle: a stream zlib inflates is inflated to the same count of the same bytes. A
// stream zlib refuses may still decode (libdeflate does not keep every rule of zlib's on
// the codes a block declares), but only where zlib found bad data: never where zlib ran
// out of room or of input. zlib runs as the engine ran it before: one inflate(Z_FINISH)
// call, success only at the stream's end.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "archive/inflate.h"
#include "fuzz/fuzz_check.h"

namespace {

// zlib's result: Z_STREAM_END on success.
int ZlibInflate(const uint8_t* source, size_t size, uint8_t* dest, size_t capacity, size_t& produced) {
  z_stream stream{};
  stream.next_in = const_cast<Bytef*>(source);
  stream.avail_in = static_cast<uInt>(size);
  stream.next_out = dest;
  stream.avail_out = static_cast<uInt>(capacity);
  const int init = inflateInit(&stream);
  if (init != Z_OK) return init;
  const int result = inflate(&stream, Z_FINISH);
  produced = stream.total_out;
  inflateEnd(&stream);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const size_t capacity = (data[0] | data[1] << 8 | data[2] << 16) & 0x3FFFF;
  const uint8_t* stored = data + 3;
  const size_t storedSize = size - 3;

  // Buffers of exactly the capacity (one byte when it is 0, so that the pointer is real),
  // so that the sanitizers see any write past it.
  std::unique_ptr<uint8_t[]> ours(new uint8_t[capacity + (capacity == 0)]);
  std::unique_ptr<uint8_t[]> theirs(new uint8_t[capacity + (capacity == 0)]);
  size_t ourCount = 0, theirCount = 0;
  const bool ourResult = archive::InflateBlock(stored, storedSize, ours.get(), capacity, ourCount);
  const int theirResult = ZlibInflate(stored, storedSize, theirs.get(), capacity, theirCount);
  if (theirResult == Z_STREAM_END) {
    FUZZ_CHECK(ourResult);
    FUZZ_CHECK(ourCount == theirCount);
    FUZZ_CHECK(std::memcmp(ours.get(), theirs.get(), ourCount) == 0);
  } else if (ourResult) {
    FUZZ_CHECK(theirResult == Z_DATA_ERROR);
  }
  if (ourResult) FUZZ_CHECK(ourCount <= capacity);
  return 0;
}
