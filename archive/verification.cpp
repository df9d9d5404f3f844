// The checksum pass that an extraction with VerifyBeforeWriting runs before it writes:
// each segment is checked when the extraction first reaches an entry in it, from that
// entry to the segment's end, every block read, deciphered and checked against its
// checksum, nothing inflated and nothing written. A package of one segment is thus checked
// whole before its first write, and a damaged segment fails before any file that starts
// in it is written, with the texts a damaged block gives while extracting. A file that
// continues into the next segment has its blocks there checked as it is copied, and lands
// only once all of them have. No segment is asked for twice. Reading and checking costs a
// fraction of inflating and writing.
#include <algorithm>
#include <vector>

#include "archive/checksum.h"
#include "archive/exceptions.h"
#include "archive/extractor.h"
#include "archive/format.h"
#include "archive/messages.h"

namespace archive {

// Blocks read ahead of their checksums: up to kChecksumLanes of them, in at most about
// 1 MB (eight blocks of the usual 64 KB), so that the checksums run side by side
// (archive/checksum.h).
class CheckBatch {
 public:
  // Room for blocks of BlockCapacity stored bytes; only an empty batch is resized.
  void Resize(size_t blockCapacity) {
    capacity_ = blockCapacity;
    lanes_ = std::clamp<size_t>((1 << 20) / std::max<size_t>(blockCapacity, 1), 1, kChecksumLanes);
    buffer_.assign(capacity_ * lanes_, 0);
  }
  size_t Capacity() const { return capacity_; }
  bool Full() const { return count_ == lanes_; }
  uint8_t* Next() { return buffer_.data() + count_ * capacity_; }
  void Add(size_t size, uint32_t check) {
    sizes_[count_] = size;
    checks_[count_] = check;
    ++count_;
  }
  // True when every pending block checks out; the batch is empty afterwards.
  bool Flush() {
    const uint8_t* data[kChecksumLanes];
    uint32_t computed[kChecksumLanes];
    for (size_t k = 0; k < count_; ++k) data[k] = buffer_.data() + k * capacity_;
    BlockChecksums(data, sizes_, count_, computed);
    bool good = true;
    for (size_t k = 0; k < count_; ++k) good = good && computed[k] == checks_[k];
    count_ = 0;
    return good;
  }

 private:
  size_t capacity_ = 0, lanes_ = 1;
  std::vector<uint8_t> buffer_;
  size_t count_ = 0;
  size_t sizes_[kChecksumLanes] = {};
  uint32_t checks_[kChecksumLanes] = {};
};

void TCustomExtractor::CheckSegmentBeforeWriting() {
  if (Archive().Header.SegmentNumber <= cursor_.CheckedSegment) return;
  cursor_.CheckedSegment = Archive().Header.SegmentNumber;
  const int64_t resume = Archive().Stream.Position();
  CheckBatch batch;
  while (!Archive().AtSegmentEnd()) {
    ReadEntry(cursor_.Entry);
    const TFileEntry entry = cursor_.Entry;
    const int64_t partEnd = Archive().Stream.Position() + entry.PartStoredSize;
    const std::string status = FormatText(Messages().CheckingFile, {entry.Name, int64_t{entry.Size}});
    DisplayMessage(status, status);
    try {
      CheckBlocks(batch);
      // A part that continues the file elsewhere ends its segment.
      if (!IsFinalPart(entry) && !SingleSegment() && !Archive().AtSegmentEnd()) ThrowBadCRC();
    } catch (const EAbort&) {
      throw;
    } catch (const Exception& error) {
      // Dispatched as the extraction would; an entry the answer skips here meets its
      // failure again when it is extracted. The check goes on after the entry's part in
      // this segment, leaving the progress where the extraction has it.
      const ErrorDecision decision = DecideOnError(error, entry);
      if (!decision.Proceed) {
        if (decision.Told) Abort();
        throw;
      }
      Archive().Stream.SeekTo(partEnd);
    }
  }
  Archive().Stream.SeekTo(resume);
}

void TCustomExtractor::CheckBlocks(CheckBatch& batch) {
  if (cursor_.Entry.Size == 0) return;
  // Only a segment's first part may continue a file, and the check starts after it.
  if (cursor_.Entry.FileOffset != 0 && !SingleSegment()) ThrowBadCRC();
  // The blocks of the part are read into the batch and checked together; a failure to
  // read a later block is reported after the blocks before it have been checked, so the
  // first failure in the package's order is the one reported.
  auto flush = [&] {
    if (!batch.Flush()) ThrowBadChecksum();
  };
  int64_t consumed = 0;
  while (consumed < cursor_.Entry.PartStoredSize) {
    if (SingleSegment() && Archive().AtSegmentEnd()) break;
    if (batch.Capacity() != Buffers().In.size()) {
      flush();
      batch.Resize(Buffers().In.size());
    }
    int64_t blockConsumed = 0;
    try {
      const StoredBlock block =
          ReadStoredBlock(cursor_.Entry.PartStoredSize - consumed, blockConsumed, batch.Next(), batch.Capacity());
      batch.Add(block.Size, block.Check);
    } catch (const EAbort&) {
      throw;
    } catch (...) {
      // Not a guard: the flush throws when an earlier block fails, and that failure,
      // first in the package's order, replaces this one.
      flush();
      throw;
    }
    if (batch.Full()) flush();
    consumed += blockConsumed;
    // The bar stays where it is (nothing more is extracted); a cancel is heard.
    ProgressStep();
  }
  flush();
}

}  // namespace archive
