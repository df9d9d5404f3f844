// Turns up to BlockSize bytes of file data into one stored block (8-byte block header and
// stored bytes): a zlib stream (RFC 1950, any zlib reader inflates it) written by
// libdeflate at the chosen level, or by zopfli when asked and shorter, or the raw bytes
// when compression does not pay; the checksum over the plain stored bytes; enciphered
// when a key is given. One encoder per thread: Encode touches nothing but the encoder
// itself, and a block's bytes depend on the block alone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/cipher.h"

struct libdeflate_compressor;

namespace archive {

// How blocks are compressed. Level: libdeflate's 0..12 (0 stores, 7 and above write the
// header 78 DA). Zopfli: every block is compressed by zopfli as well (its default 15
// iterations, about 50 times zlib level 9's time) and the shorter stream is kept.
struct BlockCompression {
  int Level = 12;
  bool Zopfli = false;
};

class BlockEncoder {
 public:
  // An empty key leaves blocks plain.
  BlockEncoder(int32_t blockSize, BlockCompression compression, const std::string& key);
  ~BlockEncoder();
  BlockEncoder(const BlockEncoder&) = delete;
  BlockEncoder& operator=(const BlockEncoder&) = delete;

  // Replaces Block with the encoded block of Data[0..Size), Size <= BlockSize.
  void Encode(const uint8_t* data, size_t size, std::vector<uint8_t>& block);

 private:
  // Zopfli's stream of Data into compressed_ when it is shorter than Limit bytes; its
  // length then, else 0.
  size_t ZopfliStream(const uint8_t* data, size_t size, size_t limit);

  int32_t blockSize_;
  bool zopfli_;
  libdeflate_compressor* compressor_;
  std::string key_;
  std::unique_ptr<TBlowFish> cipher_;
  std::vector<uint8_t> compressed_;
};

}  // namespace archive
