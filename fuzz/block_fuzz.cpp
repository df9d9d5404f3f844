// One data block's three steps on any bytes: the block checksum, the block cipher and the
// inflate. Input: one byte of key length (key bytes follow; the cipher drops keys shorter
// than 8 or longer than 65 characters), two bytes of output capacity less one
// (little-endian), then the stored bytes.
//
// Oracles: the checksum is recomputed as the format defines it (the CRC-32 table as 1024
// little-endian bytes, indexed by byte offset); deciphering what was enciphered gives the
// bytes back; what zlib's own one-call uncompress inflates, the inflate inflates to the
// same bytes (the differential target inflate_diff says where else they may differ).
#include <zlib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "archive/checksum.h"
#include "archive/cipher.h"
#include "archive/inflate.h"
#include "fuzz/fuzz_check.h"

namespace {

std::array<uint8_t, 1024> CrcTableBytes() {
  std::array<uint8_t, 1024> bytes{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    for (int k = 0; k < 4; ++k) bytes[n * 4 + k] = static_cast<uint8_t>(c >> (8 * k));
  }
  return bytes;
}

uint32_t ChecksumAsDefined(const uint8_t* data, size_t size) {
  static const std::array<uint8_t, 1024> t = CrcTableBytes();
  uint32_t h = 0xFFFFFFFFu;
  for (size_t n = 0; n < size; ++n) {
    const size_t i = (h ^ data[n]) & 0xFF;
    h = (h >> 8) ^ (t[i] | uint32_t{t[i + 1]} << 8 | uint32_t{t[i + 2]} << 16 | uint32_t{t[i + 3]} << 24);
  }
  return ~h;
}

void CheckCipher(const std::string& key, const uint8_t* data, size_t size) {
  if (size == 0) return;
  archive::TBlowFish cipher;
  cipher.SetKey(key);
  const size_t whole = size - size % cipher.BlockLength();
  std::vector<uint8_t> bytes(data, data + size);
  cipher.EncryptBuffer(bytes.data(), size);
  FUZZ_CHECK(std::memcmp(bytes.data() + whole, data + whole, size - whole) == 0);  // a partial group stays
  cipher.DecryptBuffer(bytes.data(), size);
  FUZZ_CHECK(std::memcmp(bytes.data(), data, size) == 0);
  // What the extractor does with stored bytes: decipher them in place.
  cipher.DecryptBuffer(bytes.data(), whole);
}

void CheckInflate(const uint8_t* data, size_t size, size_t capacity) {
  // Buffers of exactly the capacity, so that the sanitizers see any write past it.
  std::unique_ptr<uint8_t[]> out(new uint8_t[capacity]);
  size_t produced = 0;
  const bool inflated = archive::InflateBlock(data, size, out.get(), capacity, produced);
  std::unique_ptr<uint8_t[]> expected(new uint8_t[capacity]);
  uLongf expectedSize = static_cast<uLongf>(capacity);
  const bool uncompressed = uncompress(expected.get(), &expectedSize, data, static_cast<uLong>(size)) == Z_OK;
  if (uncompressed) {
    FUZZ_CHECK(inflated);
    FUZZ_CHECK(produced == expectedSize);
    FUZZ_CHECK(std::memcmp(out.get(), expected.get(), produced) == 0);
  }
  if (inflated) FUZZ_CHECK(produced <= capacity);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size < 3u + data[0]) return 0;
  const std::string key(reinterpret_cast<const char*>(data) + 1, data[0]);
  const size_t capacity = 1 + (data[1 + data[0]] | data[2 + data[0]] << 8);
  const uint8_t* stored = data + 3 + data[0];
  const size_t storedSize = size - 3 - data[0];

  FUZZ_CHECK(archive::BlockChecksum(stored, storedSize) == ChecksumAsDefined(stored, storedSize));
  CheckCipher(key, stored, storedSize);
  CheckInflate(stored, storedSize, capacity);
  return 0;
}
