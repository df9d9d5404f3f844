// The stored blocks of a one-segment package, loaded into memory with the format's own
// parsers: the input of the floor (what inflating and checking the blocks costs alone).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct StoredBlock {
  const uint8_t* Data;
  size_t Size;
  bool Compressed;
  uint32_t Check;
};

struct PackageBlocks {
  std::vector<uint8_t> File;  // the whole package; the blocks point into it
  std::vector<StoredBlock> Blocks;
  int32_t BlockSize = 0;
  int64_t DataBytes = 0;  // the files' bytes (what the blocks inflate to)
};

PackageBlocks LoadPackageBlocks(const std::string& path);

}  // namespace bench
