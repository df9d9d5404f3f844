// Stored blocks read ahead of their checksums, so that the checksums of up to
// kChecksumLanes blocks run side by side (archive/checksum.h: eight chains run about six
// times as fast as one): as many blocks as fit in about 1 MB, at most eight (eight of the
// usual 64 KB). The check before writing fills it with the blocks of a segment, the
// reading of an entry's data with the blocks of one part.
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

class BlockBatch {
 public:
  // Room for blocks of BlockCapacity stored bytes, and empty; storage is allocated here only.
  void Resize(size_t blockCapacity);
  void Release() {
    std::vector<uint8_t>().swap(buffer_);
    capacity_ = 0;
    count_ = 0;
  }
  size_t Capacity() const { return capacity_; }
  size_t Lanes() const { return lanes_; }
  size_t Count() const { return count_; }
  bool Full() const { return count_ == lanes_; }
  void Clear() { count_ = 0; }
  // Where block K's stored bytes go (K = Count(): the next block).
  uint8_t* Data(size_t k) { return buffer_.data() + k * capacity_; }
  uint8_t* Next() { return Data(count_); }
  // The block now in Next(), and the bytes of its part it took (its header included).
  void Add(const StoredBlock& block, int64_t consumed) {
    blocks_[count_] = block;
    consumed_[count_] = consumed;
    ++count_;
  }
  const StoredBlock& Block(size_t k) const { return blocks_[k]; }
  int64_t Consumed(size_t k) const { return consumed_[k]; }
  // The index of the first block that does not check out (Count() when all do); the
  // checksums are computed together.
  size_t FirstBadBlock();

 private:
  size_t capacity_ = 0, lanes_ = 1;
  std::vector<uint8_t> buffer_;
  size_t count_ = 0;
  StoredBlock blocks_[kChecksumLanes] = {};
  int64_t consumed_[kChecksumLanes] = {};
};

}  // namespace archive
