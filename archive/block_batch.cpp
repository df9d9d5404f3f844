/*
 * Sizes the batch buffer and checks all its blocks' stored checksums in one combined pass.
 */
#include "archive/block_batch.h"

#include <algorithm>

namespace archive {

void BlockBatch::Resize(size_t blockCapacity) {
  capacity_ = blockCapacity;
  // At least 1 MB, or one full block when the block is larger.
  buffer_.assign(std::max(kBatchBytes, capacity_), 0);
  Clear();
}

size_t BlockBatch::FirstBadBlock() {
  const uint8_t* data[kBatchBlocks];
  size_t sizes[kBatchBlocks];
  uint32_t computed[kBatchBlocks];
  for (size_t k = 0; k < count_; ++k) {
    data[k] = Data(k);
    sizes[k] = blocks_[k].Size;
  }
  BlockChecksums(data, sizes, count_, computed);
  size_t k = 0;
  while (k < count_ && computed[k] == blocks_[k].Check) ++k;
  return k;
}

}  // namespace archive
