#include "archive/deflate_rules.h"

#include <algorithm>
#include <array>
#include <memory>

#include "archive/byte_io.h"

namespace archive {

namespace {

constexpr unsigned kMaxCodeBits = 15;
constexpr unsigned kLengthCodes = 286;  // zlib: "too many length or distance symbols"
constexpr unsigned kDistanceCodes = 30;
constexpr unsigned kEndOfBlock = 256;

// Bits least significant first, as deflate packs them. Past the end the reader feeds
// zeros and counts them, so a stream that needed them is seen as cut short.
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : next_(data), end_(data + size) {}

  // At least 56 bits in the buffer: enough for one length and distance with their extras.
  void Refill() {
    if (count_ > 56) return;
    if (end_ - next_ >= 8) {
      // Bits above count_ repeat the bytes that follow, so OR-ing them in again is harmless.
      bits_ |= GetUInt64(next_) << count_;
      next_ += (63 - count_) >> 3;
      count_ |= 56;
      return;
    }
    while (count_ <= 56) {
      if (next_ < end_)
        bits_ |= static_cast<uint64_t>(*next_++) << count_;
      else
        ++padding_;
      count_ += 8;
    }
  }
  uint32_t Peek() const { return static_cast<uint32_t>(bits_); }  // the low bits buffered
  uint32_t Peek(unsigned n) const { return static_cast<uint32_t>(bits_ & ((uint64_t{1} << n) - 1)); }
  void Drop(unsigned n) {
    bits_ >>= n;
    count_ -= n;
  }
  uint32_t Take(unsigned n) {
    const uint32_t v = Peek(n);
    Drop(n);
    return v;
  }
  // A stored block: to the next byte boundary, then Length bytes skipped.
  bool SkipStored(size_t length) {
    Drop(count_ % 8);
    while (length > 0 && count_ >= 8) {
      Drop(8);
      --length;
    }
    if (length == 0) return !PastEnd();
    if (padding_ > 0 || length > static_cast<size_t>(end_ - next_)) return false;
    bits_ = 0;  // the buffer is empty; what was above count_ belonged to skipped bytes
    next_ += length;
    return true;
  }
  bool PastEnd() const { return padding_ * 8 > count_; }

 private:
  const uint8_t* next_;
  const uint8_t* end_;
  uint64_t bits_ = 0;
  unsigned count_ = 0;
  size_t padding_ = 0;
};

// A canonical Huffman code as zlib builds it: a table for codewords up to kTableBits,
// a walk bit by bit beyond, and no symbol for the bit patterns an incomplete code leaves.
class Code {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFF;
  enum class Kind { CodeLengths, Symbols };

  // False when zlib refuses the lengths: over-subscribed, or incomplete for the code
  // lengths' own code, or incomplete with more than a single one-bit codeword otherwise.
  bool Build(const uint8_t* lengths, unsigned n, Kind kind) {
    count_.fill(0);
    for (unsigned s = 0; s < n; ++s) ++count_[lengths[s]];
    count_[0] = 0;
    unsigned longest = 0;
    int left = 1;
    for (unsigned len = 1; len <= kMaxCodeBits; ++len) {
      left = (left << 1) - count_[len];
      if (left < 0) return false;
      if (count_[len] != 0) longest = len;
    }
    if (left > 0 && (kind == Kind::CodeLengths || longest > 1)) return false;
    complete_ = left == 0;

    std::array<uint16_t, kMaxCodeBits + 2> offset{};
    for (unsigned len = 1; len <= kMaxCodeBits; ++len) offset[len + 1] = offset[len] + count_[len];
    for (unsigned s = 0; s < n; ++s)
      if (lengths[s] != 0) symbol_[offset[lengths[s]]++] = static_cast<uint16_t>(s);
    FillTable(longest);
    return true;
  }

  // Every bit pattern is a codeword.
  bool Complete() const { return complete_; }

  // The next symbol, or kNone for a bit pattern without one. Needs 15 bits buffered.
  uint32_t Decode(BitReader& in) const {
    const uint16_t entry = table_[in.Peek() & mask_];
    if (entry == kInvalid) return kNone;
    if (entry != kLong) {
      in.Drop(entry & 15);
      return entry >> 4;
    }
    int code = 0, first = 0, index = 0;
    for (unsigned len = 1; len <= kMaxCodeBits; ++len) {
      code |= static_cast<int>(in.Take(1));
      const int count = count_[len];
      if (code - count < first) return symbol_[index + (code - first)];
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return kNone;
  }

 private:
  static constexpr unsigned kTableBits = 12;
  static constexpr uint16_t kInvalid = 0;
  static constexpr uint16_t kLong = 0xFFFF;

  // The table indexed by the next min(longest, kTableBits) bits (at least one). Entries
  // depend only on the bits of the codewords read so far, so the table of the codewords
  // up to len bits is built by doubling the one up to len - 1 bits and adding those of
  // len bits: a few copies where a fill of every entry of every codeword cost a store per
  // entry (a code lengths' code has at most 7 bits, and a small block's codes are short).
  void FillTable(unsigned longest) {
    const unsigned bits = std::clamp(longest, 1u, kTableBits);
    mask_ = (1u << bits) - 1;
    table_[0] = table_[1] = longest > kTableBits ? kLong : kInvalid;
    uint32_t reversed = 0;  // the next codeword, bit-reversed as the reader meets it
    unsigned index = 0;
    for (unsigned len = 1; len <= bits; ++len) {
      const size_t filled = size_t{1} << (len - 1);
      if (len > 1) std::copy_n(table_.begin(), filled, table_.begin() + filled);
      for (unsigned k = 0; k < count_[len]; ++k, ++index) {
        table_[reversed] = static_cast<uint16_t>(symbol_[index] << 4 | len);
        // The next codeword in reversed form: carry from the top bit down. A codeword
        // one bit longer reads as the same reversed value with a 0 on top.
        uint32_t bit = 1u << (len - 1);
        while ((reversed & bit) != 0) {
          reversed ^= bit;
          bit >>= 1;
        }
        reversed |= bit;
      }
    }
  }

  // Only the first mask_ + 1 entries are ever written or read, so the table starts
  // unfilled: zeroing it took longer than building a small code.
  std::array<uint16_t, 1u << kTableBits> table_;
  uint32_t mask_ = 0;
  std::array<uint16_t, kMaxCodeBits + 1> count_{};
  std::array<uint16_t, 320> symbol_{};
  bool complete_ = false;
};

constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint8_t, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

struct FixedCodes {
  Code literals, distances;
  FixedCodes() {
    std::array<uint8_t, 320> lengths{};
    for (unsigned s = 0; s < 288; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    for (unsigned s = 288; s < 320; ++s) lengths[s] = 5;
    literals.Build(lengths.data(), 288, Code::Kind::Symbols);
    distances.Build(lengths.data() + 288, 32, Code::Kind::Symbols);
  }
};

// A dynamic block's header: the code lengths' code, then the two codes' lengths.
bool ReadDynamicCodes(BitReader& in, Code& literals, Code& distances) {
  in.Refill();
  const unsigned nlen = in.Take(5) + 257, ndist = in.Take(5) + 1, ncode = in.Take(4) + 4;
  if (nlen > kLengthCodes || ndist > kDistanceCodes) return false;
  static constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  std::array<uint8_t, 19> codeLengths{};
  for (unsigned i = 0; i < ncode; ++i) {
    in.Refill();
    codeLengths[kOrder[i]] = static_cast<uint8_t>(in.Take(3));
  }
  Code lengthCode;
  if (!lengthCode.Build(codeLengths.data(), 19, Code::Kind::CodeLengths)) return false;

  std::array<uint8_t, kLengthCodes + kDistanceCodes> lengths{};
  unsigned have = 0;
  while (have < nlen + ndist) {
    in.Refill();
    const uint32_t sym = lengthCode.Decode(in);
    if (sym == Code::kNone) return false;
    if (sym < 16) {
      lengths[have++] = static_cast<uint8_t>(sym);
      continue;
    }
    uint8_t value = 0;
    unsigned repeat;
    if (sym == 16) {
      if (have == 0) return false;
      value = lengths[have - 1];
      repeat = 3 + in.Take(2);
    } else if (sym == 17) {
      repeat = 3 + in.Take(3);
    } else {
      repeat = 11 + in.Take(7);
    }
    if (have + repeat > nlen + ndist) return false;  // zlib: "invalid bit length repeat"
    while (repeat-- > 0) lengths[have++] = value;
  }
  if (lengths[kEndOfBlock] == 0) return false;
  return literals.Build(lengths.data(), nlen, Code::Kind::Symbols) &&
         distances.Build(lengths.data() + nlen, ndist, Code::Kind::Symbols) && !in.PastEnd();
}

// The symbols of one Huffman block up to its end-of-block code. The reader is worked on
// as a local copy, so that it stays in registers.
bool WalkSymbols(BitReader& reader, const Code& literals, const Code& distances) {
  BitReader in = reader;
  for (;;) {
    in.Refill();
    if (in.PastEnd()) return false;
    const uint32_t sym = literals.Decode(in);
    if (sym < kEndOfBlock) continue;
    if (sym == kEndOfBlock) break;
    if (sym >= kLengthCodes) return false;  // also kNone
    in.Drop(kLengthExtra[sym - 257]);
    const uint32_t distance = distances.Decode(in);
    if (distance >= kDistanceCodes) return false;
    in.Drop(kDistanceExtra[distance]);
  }
  reader = in;
  return !in.PastEnd();
}

}  // namespace

bool ZlibAcceptsDeflate(const uint8_t* data, size_t size) {
  // Built at the first use, on the heap: as a constant it would add its 17 KB of tables
  // to the stub's file.
  static const std::unique_ptr<const FixedCodes> fixedCodes = std::make_unique<const FixedCodes>();
  const FixedCodes& fixed = *fixedCodes;
  BitReader in(data, size);
  Code literals, distances;
  bool last = false;
  while (!last) {
    in.Refill();
    last = in.Take(1) != 0;
    const uint32_t type = in.Take(2);
    if (type == 0) {
      if (!in.SkipStored(0)) return false;  // to the byte boundary
      in.Refill();
      const uint32_t length = in.Take(16), complement = in.Take(16);
      if (length != (~complement & 0xFFFF) || !in.SkipStored(length)) return false;
    } else if (type == 1) {
      if (!WalkSymbols(in, fixed.literals, fixed.distances)) return false;
    } else if (type == 2) {
      if (!ReadDynamicCodes(in, literals, distances)) return false;
      // With complete codes of at most 286 and 30 symbols every codeword is one zlib
      // accepts, so the last block's symbols need no walk: libdeflate has decoded them.
      // An earlier block is walked to find where the next one starts.
      if (last && literals.Complete() && distances.Complete()) return true;
      if (!WalkSymbols(in, literals, distances)) return false;
    } else {
      return false;
    }
  }
  return !in.PastEnd();
}

}  // namespace archive
