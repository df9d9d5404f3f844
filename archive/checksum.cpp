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

namespace {

uint32_t Continue(uint32_t h, const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) h = (h >> 8) ^ kTable[(h ^ data[i]) & 0xFF];
  return h;
}

}  // namespace

uint32_t BlockChecksum(const uint8_t* data, size_t size) { return ~Continue(0xFFFFFFFFu, data, size); }

void BlockChecksums(const uint8_t* const* data, const size_t* sizes, size_t count, uint32_t* checks) {
  uint32_t h[kChecksumLanes] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  size_t common = 0;
  if (count == kChecksumLanes) {
    common = sizes[0];
    for (size_t k = 1; k < count; ++k) common = sizes[k] < common ? sizes[k] : common;
    for (size_t i = 0; i < common; ++i) {
      h[0] = (h[0] >> 8) ^ kTable[(h[0] ^ data[0][i]) & 0xFF];
      h[1] = (h[1] >> 8) ^ kTable[(h[1] ^ data[1][i]) & 0xFF];
      h[2] = (h[2] >> 8) ^ kTable[(h[2] ^ data[2][i]) & 0xFF];
      h[3] = (h[3] >> 8) ^ kTable[(h[3] ^ data[3][i]) & 0xFF];
    }
  }
  for (size_t k = 0; k < count && k < kChecksumLanes; ++k)
    checks[k] = ~Continue(h[k], data[k] + common, sizes[k] - common);
}

}  // namespace archive
