// Deterministic file contents for tests and fuzz seeds: text-like bytes that compress well
// and noise that does not. The same size and seed always give the same bytes, which the
// fixtures' sizes and the committed fuzz seeds depend on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace test_support {

// Words drawn from Words by a linear congruential generator, cut at Size bytes.
std::vector<uint8_t> TextContent(size_t size, uint32_t seed, std::span<const char* const> words);
// The same over the tests' vocabulary (tax-form words, one of them accented, and CRLF).
std::vector<uint8_t> TextContent(size_t size, uint32_t seed);

// Xorshift noise: every block of it is stored raw.
std::vector<uint8_t> NoiseContent(size_t size, uint32_t seed);

}  // namespace test_support
