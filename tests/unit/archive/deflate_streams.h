// zlib streams written bit by bit, for the inflate's tests and the differential fuzz
// target's seeds: each holds one thing zlib's inflate refuses and libdeflate's decoder
// decodes, with the Adler-32 of libdeflate's output, so that only the stricter rule tells
// the two apart.
#pragma once
#include <libdeflate.h>
#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace deflate_streams {

// Bits least significant first, as deflate packs them.
class BitWriter {
 public:
  void Bits(uint32_t value, unsigned count) {
    for (unsigned i = 0; i < count; ++i) Bit((value >> i) & 1);
  }
  // A Huffman codeword: its most significant bit first.
  void Code(uint32_t code, unsigned length) {
    while (length-- > 0) Bit((code >> length) & 1);
  }
  // A literal or length symbol of the fixed code.
  void FixedSymbol(unsigned sym) {
    if (sym < 144)
      Code(0x30 + sym, 8);
    else if (sym < 256)
      Code(0x190 + sym - 144, 9);
    else if (sym < 280)
      Code(sym - 256, 7);
    else
      Code(0xC0 + sym - 280, 8);
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  void Bit(uint32_t bit) {
    if (used_ % 8 == 0) bytes_ += '\0';
    bytes_.back() = static_cast<char>(bytes_.back() | bit << (used_ % 8));
    ++used_;
  }
  std::string bytes_;
  size_t used_ = 0;
};

// The canonical codewords of a code given by its lengths.
inline std::vector<uint32_t> CanonicalCodes(const std::vector<uint8_t>& lengths) {
  std::vector<uint32_t> codes(lengths.size());
  uint32_t code = 0;
  for (unsigned len = 1; len <= 15; ++len) {
    for (size_t s = 0; s < lengths.size(); ++s)
      if (lengths[s] == len) codes[s] = code++;
    code <<= 1;
  }
  return codes;
}

// The deflate stream as a zlib stream whose Adler-32 is that of libdeflate's output.
inline std::string AsZlibStream(const std::string& deflate) {
  std::string plain(1 << 16, '\0');
  size_t produced = 0;
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  const libdeflate_result result =
      libdeflate_deflate_decompress(d, deflate.data(), deflate.size(), plain.data(), plain.size(), &produced);
  libdeflate_free_decompressor(d);
  if (result != LIBDEFLATE_SUCCESS) throw std::runtime_error("libdeflate refuses a crafted stream");
  const auto adler =
      static_cast<uint32_t>(adler32(1, reinterpret_cast<const Bytef*>(plain.data()), static_cast<uInt>(produced)));
  return std::string("\x78\x9C", 2) + deflate +
         std::string{static_cast<char>(adler >> 24), static_cast<char>(adler >> 16), static_cast<char>(adler >> 8),
                     static_cast<char>(adler)};
}

// One fixed-code block: "a", 96 copies of 258 bytes at distance 1 (24,769 bytes, so
// that any distance up to 24,769 reaches back into them), then Tail, then its end.
template <typename Tail>
std::string FixedBlock(Tail tail) {
  BitWriter w;
  w.Bits(1, 1);  // the last block
  w.Bits(1, 2);  // fixed codes
  w.FixedSymbol('a');
  for (int i = 0; i < 96; ++i) {
    w.FixedSymbol(285);
    w.Code(0, 5);
  }
  tail(w);
  w.FixedSymbol(256);
  return AsZlibStream(w.Bytes());
}

// One dynamic block: the literal 'a' (codeword 0), the end (10) and the length 3 (11);
// the distance code of the given lengths, written after 'a' and a length 3 by Distance;
// then the end. The code-length code gives 0..14 four bits and 17, 18 five bits; the
// lengths are written one by one, then a run of RepeatZeros zeros (code 18) when given.
template <typename Distance>
std::string DynamicBlock(const std::vector<uint8_t>& distanceLengths, Distance distance, unsigned repeatZeros = 0,
                         unsigned distanceCount = 0) {
  std::vector<uint8_t> literals(258, 0);
  literals['a'] = 1;
  literals[256] = 2;
  literals[257] = 2;
  const unsigned ndist = distanceCount != 0 ? distanceCount : static_cast<unsigned>(distanceLengths.size());
  BitWriter w;
  w.Bits(1, 1);
  w.Bits(2, 2);  // dynamic codes
  w.Bits(258 - 257, 5);
  w.Bits(ndist - 1, 5);
  w.Bits(19 - 4, 4);
  static const unsigned kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  for (unsigned sym : kOrder) w.Bits(sym <= 14 ? 4 : sym == 17 || sym == 18 ? 5 : 0, 3);
  auto length = [&](uint8_t len) { w.Code(len, 4); };  // 0..14: codeword = the length
  for (uint8_t len : literals) length(len);
  for (uint8_t len : distanceLengths) length(len);
  if (repeatZeros != 0) {
    w.Code(31, 5);  // 18: zeros, 11 + seven bits
    w.Bits(repeatZeros - 11, 7);
  }
  w.Code(0, 1);  // 'a'
  w.Code(3, 2);  // length 3
  distance(w);
  w.Code(2, 2);  // end of block
  return AsZlibStream(w.Bytes());
}

// The streams zlib refuses and libdeflate decodes, each named after its rule.
inline std::vector<std::pair<std::string, std::string>> StricterThanLibdeflate() {
  return {
      {"length_286", FixedBlock([](BitWriter& w) {
         w.FixedSymbol(286);
         w.Code(0, 5);
       })},
      {"distance_30", FixedBlock([](BitWriter& w) {
         w.FixedSymbol(257);
         w.Code(30, 5);
         w.Bits(0, 13);
       })},
      // 31 distance codes, only the first used.
      {"distance_codes_31", DynamicBlock(std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                              0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
                                         [](BitWriter& w) { w.Code(0, 1); })},
      // A distance read from a code without any.
      {"empty_distance_code", DynamicBlock(std::vector<uint8_t>{0}, [](BitWriter& w) { w.Code(0, 1); })},
      // A single one-bit distance codeword, read as 1.
      {"single_code_bit_1", DynamicBlock(std::vector<uint8_t>{1}, [](BitWriter& w) { w.Code(1, 1); })},
      // Two distance codes of eight, then a run of 11 zeros where 6 remain.
      {"repeat_past_the_end", DynamicBlock(
                                  std::vector<uint8_t>{1, 1}, [](BitWriter& w) { w.Code(0, 1); }, 11, 8)},
  };
}

}  // namespace deflate_streams
