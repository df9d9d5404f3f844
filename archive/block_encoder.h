// Turns up to BlockSize bytes of file data into one stored block (8-byte block header and
// stored bytes): a zlib stream (RFC 1950, any zlib reader inflates it) written by
// libdeflate at the chosen level, or the raw bytes when compression does not pay; the
// checksum over the plain stored bytes; enciphered when a key is given. One encoder per
// thread: Encode touches nothing but the encoder itself, and a block's bytes depend on
// the block alone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/cipher.h"

struct libdeflate_compressor;

namespace archive {

class BlockEncoder {
 public:
  // Level: libdeflate's 0..12 (0 stores, 7 and above write the header 78 DA). An empty key
  // leaves blocks plain.
  BlockEncoder(int32_t blockSize, int level, const std::string& key);
  ~BlockEncoder();
  BlockEncoder(const BlockEncoder&) = delete;
  BlockEncoder& operator=(const BlockEncoder&) = delete;

  // Replaces Block with the encoded block of Data[0..Size), Size <= BlockSize.
  void Encode(const uint8_t* data, size_t size, std::vector<uint8_t>& block);

 private:
  int32_t blockSize_;
  libdeflate_compressor* compressor_;
  std::string key_;
  std::unique_ptr<TBlowFish> cipher_;
  std::vector<uint8_t> compressed_;
};

}  // namespace archive
