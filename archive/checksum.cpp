#include "archive/checksum.h"

#include <array>
#include <utility>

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
  constexpr std::array<uint32_t, 256> kCrc = MakeCrcTable();
  std::array<uint8_t, 1024> bytes{};
  for (size_t n = 0; n < 256; ++n)
    for (size_t k = 0; k < 4; ++k) bytes[n * 4 + k] = static_cast<uint8_t>(kCrc[n] >> (8 * k));
  std::array<uint32_t, 256> table{};
  for (size_t i = 0; i < 256; ++i)
    table[i] =
        bytes[i] | (uint32_t{bytes[i + 1]} << 8) | (uint32_t{bytes[i + 2]} << 16) | (uint32_t{bytes[i + 3]} << 24);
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

namespace {

// N chains over their first Length bytes, one byte of each in turn. The chains and their
// data pointers are local and the inner loop is unrolled, so that they stay in registers.
template <size_t N>
void Interleave(const uint8_t* const* data, size_t length, uint32_t* chains) {
  const uint8_t* p[N];
  uint32_t h[N];
  for (size_t k = 0; k < N; ++k) {
    p[k] = data[k];
    h[k] = chains[k];
  }
  for (size_t i = 0; i < length; ++i) {
#pragma GCC unroll 8
    for (size_t k = 0; k < N; ++k) h[k] = (h[k] >> 8) ^ kTable[(h[k] ^ p[k][i]) & 0xFF];
  }
  for (size_t k = 0; k < N; ++k) chains[k] = h[k];
}

template <size_t... Lanes>
void InterleaveCount(size_t count, const uint8_t* const* data, size_t length, uint32_t* h,
                     std::index_sequence<Lanes...>) {
  ((count == Lanes + 1 ? Interleave<Lanes + 1>(data, length, h) : void()), ...);
}

}  // namespace

void BlockChecksums(const uint8_t* const* data, const size_t* sizes, size_t count, uint32_t* checks) {
  if (count > kChecksumLanes) count = kChecksumLanes;
  uint32_t h[kChecksumLanes];
  size_t common = count ? sizes[0] : 0;
  for (size_t k = 0; k < count; ++k) {
    h[k] = 0xFFFFFFFFu;
    common = sizes[k] < common ? sizes[k] : common;
  }
  InterleaveCount(count, data, common, h, std::make_index_sequence<kChecksumLanes>());
  for (size_t k = 0; k < count; ++k) checks[k] = ~Continue(h[k], data[k] + common, sizes[k] - common);
}

}  // namespace archive
