#include "archive/inflate.h"

#include <zlib.h>

namespace archive {

bool InflateBlock(const uint8_t* source, size_t sourceSize, uint8_t* dest, size_t capacity,
                  size_t& produced) {
  produced = 0;
  z_stream stream{};
  stream.next_in = const_cast<Bytef*>(source);
  stream.avail_in = static_cast<uInt>(sourceSize);
  stream.next_out = dest;
  stream.avail_out = static_cast<uInt>(capacity);
  if (inflateInit(&stream) != Z_OK) return false;
  int result = inflate(&stream, Z_FINISH);
  produced = stream.total_out;
  inflateEnd(&stream);
  return result == Z_STREAM_END;
}

}  // namespace archive
