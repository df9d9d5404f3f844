#include "archive/checksum.h"

#include <algorithm>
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

// One byte: the table entry its index selects, the chain moved on by a byte.
inline uint32_t Step(uint32_t h) { return (h >> 8) ^ kTable[h & 0xFF]; }

inline uint32_t Word(const uint8_t* p) {
  return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// Four bytes at once: each byte meets the chain only through the low byte of its index
// and is shifted down with it, so xoring a little-endian word of four into the chain
// first and then stepping four times gives what stepping byte by byte gives, with one
// load and one xor instead of four of each (the table need not be linear for that).
inline uint32_t StepWord(uint32_t h, const uint8_t* p) { return Step(Step(Step(Step(h ^ Word(p))))); }

uint32_t Continue(uint32_t h, const uint8_t* data, size_t size) {
  size_t i = 0;
  for (; i + 4 <= size; i += 4) h = StepWord(h, data + i);
  for (; i < size; ++i) h = Step(h ^ data[i]);
  return h;
}

}  // namespace

uint32_t BlockChecksum(const uint8_t* data, size_t size) { return ~Continue(0xFFFFFFFFu, data, size); }

namespace {

// The lanes' chains over their first Length bytes, one word of each in turn. The chains
// and their data pointers are local and the inner loop is unrolled, so that they stay in
// registers. Always all the lanes: one instance keeps the installer small, and a lane
// without a block of its own runs over another's bytes, its result left unused.
void Interleave(const uint8_t* const* data, size_t length, uint32_t* chains) {
  const uint8_t* p[kChecksumLanes];
  uint32_t h[kChecksumLanes];
  for (size_t k = 0; k < kChecksumLanes; ++k) {
    p[k] = data[k];
    h[k] = chains[k];
  }
  size_t i = 0;
  for (; i + 4 <= length; i += 4) {
#pragma GCC unroll 8
    for (size_t k = 0; k < kChecksumLanes; ++k) h[k] = StepWord(h[k], p[k] + i);
  }
  for (; i < length; ++i) {
    for (size_t k = 0; k < kChecksumLanes; ++k) h[k] = Step(h[k] ^ p[k][i]);
  }
  for (size_t k = 0; k < kChecksumLanes; ++k) chains[k] = h[k];
}

}  // namespace

void BlockChecksums(const uint8_t* const* data, const size_t* sizes, size_t count, uint32_t* checks) {
  // Each lane takes the next block as soon as its own ends, so blocks of different
  // lengths (the small files of a package) keep all the lanes busy until the last ones.
  const uint8_t* p[kChecksumLanes];
  size_t left[kChecksumLanes], block[kChecksumLanes];
  uint32_t h[kChecksumLanes];
  size_t next = 0, active = 0;
  for (;;) {
    for (; active < kChecksumLanes && next < count; ++active, ++next) {
      p[active] = data[next];
      left[active] = sizes[next];
      block[active] = next;
      h[active] = 0xFFFFFFFFu;
    }
    if (active == 0) return;
    const size_t step = *std::min_element(left, left + active);
    if (active == 1) {
      h[0] = Continue(h[0], p[0], step);
    } else if (step != 0) {
      for (size_t k = active; k < kChecksumLanes; ++k) p[k] = p[0];
      Interleave(p, step, h);
    }
    for (size_t k = 0; k < active;) {
      p[k] += step;
      left[k] -= step;
      if (left[k] != 0) {
        ++k;
        continue;
      }
      // The lane's block is done: the last lane moves into its place.
      checks[block[k]] = ~h[k];
      --active;
      p[k] = p[active];
      left[k] = left[active];
      block[k] = block[active];
      h[k] = h[active];
    }
  }
}

}  // namespace archive
