// Stored blocks read ahead of their checksums, so that the checksums of several blocks run
// side by side (archive/checksum.h: eight chains run about six times as fast as one):
// blocks one after the other in about 1 MB, at most kBatchBlocks of them (sixteen of the
// usual 64 KB, dozens of a package's small files). The check before writing fills it with
// the blocks of a segment, the reading of an entry's data with the blocks of one part.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/checksum.h"

namespace archive {

// A block as read: its plain stored bytes (deciphered), whether they are compressed, and
// its stored checksum.
struct StoredBlock {
  size_t Size;
  bool Compressed;
  uint32_t Check;
};

constexpr size_t kBatchBytes = size_t{1} << 20;
constexpr size_t kBatchBlocks = 64;

class BlockBatch {
 public:
  // Room for blocks of up to BlockCapacity stored bytes, and empty; storage is allocated
  // here only.
  void Resize(size_t blockCapacity);
  void Release() {
    std::vector<uint8_t>().swap(buffer_);
    capacity_ = 0;
    count_ = 0;
    used_ = 0;
  }
  size_t Capacity() const { return capacity_; }
  // How many blocks of the full capacity it holds.
  size_t FullBlocks() const { return capacity_ == 0 ? 0 : buffer_.size() / capacity_; }
  size_t Count() const { return count_; }
  // No room for one more block of the full capacity.
  bool Full() const { return count_ == kBatchBlocks || buffer_.size() - used_ < capacity_; }
  void Clear() {
    count_ = 0;
    used_ = 0;
  }
  // Where block K's stored bytes are.
  uint8_t* Data(size_t k) { return buffer_.data() + offsets_[k]; }
  // Where the next block's stored bytes go (room for Capacity() bytes).
  uint8_t* Next() { return buffer_.data() + used_; }
  // The block now in Next(), and the bytes of its part it took (its header included).
  void Add(const StoredBlock& block, int64_t consumed) {
    blocks_[count_] = block;
    consumed_[count_] = consumed;
    offsets_[count_] = used_;
    used_ += block.Size;
    ++count_;
  }
  const StoredBlock& Block(size_t k) const { return blocks_[k]; }
  int64_t Consumed(size_t k) const { return consumed_[k]; }
  // The index of the first block that does not check out (Count() when all do); the
  // checksums are computed together.
  size_t FirstBadBlock();

 private:
  size_t capacity_ = 0;
  std::vector<uint8_t> buffer_;
  size_t count_ = 0, used_ = 0;
  StoredBlock blocks_[kBatchBlocks] = {};
  int64_t consumed_[kBatchBlocks] = {};
  size_t offsets_[kBatchBlocks] = {};
};

}  // namespace archive
