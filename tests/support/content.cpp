/*
 * Produces deterministic byte buffers from a size and seed: TextContent joins words picked by a
 * linear congruential generator and cuts the last word at Size, while NoiseContent fills each byte
 * from a 64-bit xorshift state.
 */
#include "tests/support/content.h"

namespace test_support {

namespace {

const char* const kTestWords[] = {"modelo ", "390 ", "IVA ",  "declaración ", "resumen ",
                                  "anual ",  "\r\n", "base ", "cuota "};

}  // namespace

std::vector<uint8_t> TextContent(size_t size, uint32_t seed, std::span<const char* const> words) {
  std::vector<uint8_t> out;
  out.reserve(size);
  uint32_t state = seed;
  while (out.size() < size) {
    state = state * 1103515245u + 12345u;
    // Indexes with bits 16 and up, since the low bits of a power-of-two LCG repeat with short
    // periods.
    const char* word = words[(state >> 16) % words.size()];
    for (const char* c = word; *c && out.size() < size; ++c) out.push_back(static_cast<uint8_t>(*c));
  }
  return out;
}

std::vector<uint8_t> TextContent(size_t size, uint32_t seed) { return TextContent(size, seed, kTestWords); }

std::vector<uint8_t> NoiseContent(size_t size, uint32_t seed) {
  std::vector<uint8_t> out(size);
  // Seed 0 gives state 1 rather than the zero state that xorshift never leaves.
  uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
  for (uint8_t& b : out) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    b = static_cast<uint8_t>(state);
  }
  return out;
}

}  // namespace test_support
