#include "archive/checksum.h"

#include <array>

namespace archive {

namespace {

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

// The 32-bit value read at byte offset I of the table's little-endian byte image. Only
// offsets 0..255 occur, so only the first 259 bytes take part.
constexpr std::array<uint32_t, 256> MakeByteOffsetTable() {
  constexpr std::array<uint32_t, 256> crc = MakeCrcTable();
  std::array<uint8_t, 1024> bytes{};
  for (size_t n = 0; n < 256; ++n)
    for (size_t k = 0; k < 4; ++k) bytes[n * 4 + k] = static_cast<uint8_t>(crc[n] >> (8 * k));
  std::array<uint32_t, 256> table{};
  for (size_t i = 0; i < 256; ++i)
    table[i] = bytes[i] | (uint32_t{bytes[i + 1]} << 8) | (uint32_t{bytes[i + 2]} << 16) |
               (uint32_t{bytes[i + 3]} << 24);
  return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeByteOffsetTable();

}  // namespace

uint32_t BlockChecksum(const uint8_t* data, size_t size) {
  uint32_t h = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) h = (h >> 8) ^ kTable[(h ^ data[i]) & 0xFF];
  return ~h;
}

}  // namespace archive
