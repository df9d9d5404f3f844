// Turns up to BlockSize bytes of file data into one stored block (8-byte block header and
// stored bytes): a zlib stream at the chosen level, or the raw bytes when compression does
// not pay; the checksum over the plain stored bytes; enciphered when a key is given.
// One encoder per thread: Encode touches nothing but the encoder itself.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/cipher.h"

namespace archive {

class TBlockEncoder {
 public:
  // Level: zlib's 1..9 (9 writes the header 78 DA). An empty key leaves blocks plain.
  TBlockEncoder(int32_t blockSize, int level, const std::string& key);

  // Replaces Block with the encoded block of Data[0..Size), Size <= BlockSize.
  void Encode(const uint8_t* data, size_t size, std::vector<uint8_t>& block);

 private:
  int32_t blockSize_;
  int level_;
  std::string key_;
  std::unique_ptr<TBlowFish> cipher_;
  std::vector<uint8_t> compressed_;
};

}  // namespace archive
