#include "archive/block_batch.h"

#include <algorithm>

namespace archive {

void BlockBatch::Resize(size_t blockCapacity) {
  capacity_ = blockCapacity;
  lanes_ = std::clamp<size_t>((1 << 20) / std::max<size_t>(blockCapacity, 1), 1, kChecksumLanes);
  buffer_.assign(capacity_ * lanes_, 0);
  count_ = 0;
}

size_t BlockBatch::FirstBadBlock() {
  const uint8_t* data[kChecksumLanes];
  size_t sizes[kChecksumLanes];
  uint32_t computed[kChecksumLanes];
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
