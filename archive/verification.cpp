// The checksum pass that an extraction with VerifyBeforeWriting runs before its first
// write: the catalogue walked over every segment, every block read, deciphered and
// checked against its checksum, nothing inflated and nothing written. A package damaged
// anywhere thus fails before the installation is touched, with the texts a damaged block
// gives while extracting. Reading and checking costs a fraction of inflating and writing.
#include <algorithm>
#include <vector>

#include "archive/checksum.h"
#include "archive/exceptions.h"
#include "archive/extractor.h"
#include "archive/format.h"
#include "archive/messages.h"

// Blocks read ahead of their checksums: up to kChecksumLanes of them, in at most about
// 256 KB, so that the checksums run side by side (archive/checksum.h).
class TCheckBatch {
 public:
  // Room for blocks of BlockCapacity stored bytes; only an empty batch is resized.
  void Resize(size_t blockCapacity) {
    capacity_ = blockCapacity;
    lanes_ = std::clamp<size_t>((256 << 10) / std::max<size_t>(blockCapacity, 1), 1, archive::kChecksumLanes);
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
    const uint8_t* data[archive::kChecksumLanes];
    uint32_t computed[archive::kChecksumLanes];
    for (size_t k = 0; k < count_; ++k) data[k] = buffer_.data() + k * capacity_;
    archive::BlockChecksums(data, sizes_, count_, computed);
    bool good = true;
    for (size_t k = 0; k < count_; ++k) good = good && computed[k] == checks_[k];
    count_ = 0;
    return good;
  }

 private:
  size_t capacity_ = 0, lanes_ = 1;
  std::vector<uint8_t> buffer_;
  size_t count_ = 0;
  size_t sizes_[archive::kChecksumLanes] = {};
  uint32_t checks_[archive::kChecksumLanes] = {};
};

void TCustomExtractor::CheckBeforeWriting() {
  RequireOpenArchive();
  if (!SingleSegment()) ChangeSegment(1);
  // The extraction starts again from this file. Its name need not be the one the
  // segments' rule gives segment 1 (RURAR-1005.EXE is followed by RURAR.001), so it is
  // reopened by this name, not looked for by number.
  const std::string firstFile = fileName_;
  ReadCurrentHeader();
  // A failure from here on is a failed extraction (-1), a cancel stays a cancel.
  WalkingEntries();
  TCheckBatch batch;
  while (MoreEntries()) {
    entrySegment_ = header_.SegmentNumber;
    entryPosition_ = stream_.Position();
    ReadEntry(currentEntry_);
    const TFileEntry entry = currentEntry_;
    const std::string status = archive::FormatText(Messages().CheckingFile, {entry.Name, int64_t{entry.Size}});
    DisplayMessage(status, status);
    try {
      CheckBlocks(batch);
      NextSegmentIfAtEnd();
    } catch (const EAbort&) {
      throw;
    } catch (const Exception& error) {
      // Dispatched as the extraction would; an entry the answer skips here meets its
      // failure again when it is extracted.
      if (!DispatchError(error, entry, 0)) throw;
    }
  }
  // The extraction walks the catalogue again from the first segment, with its progress
  // from zero.
  if (header_.SegmentNumber != 1 && !SingleSegment()) {
    CloseStream();
    fileName_ = firstFile;
    currentSegment_ = 1;
    OpenArchiveStream();
  }
  bytesProcessed_ = 0;
  filesDone_ = 0;
}

void TCustomExtractor::CheckBlocks(TCheckBatch& batch) {
  if (currentEntry_.Size == 0) return;
  TFlagScope copying(copying_);
  if (currentEntry_.FileOffset != 0 && !SingleSegment()) ThrowBadCRC();
  // The blocks of one part are read into the batch and checked together; a failure to
  // read a later block is reported after the blocks before it have been checked, so the
  // first failure in the package's order is the one reported.
  auto flush = [&] {
    if (!batch.Flush()) ThrowBadChecksum();
  };
  for (;;) {
    int64_t consumed = 0;
    while (consumed < currentEntry_.PartStoredSize) {
      if (SingleSegment() && AtSegmentEnd()) break;
      if (batch.Capacity() != inBuffer_.size()) {
        flush();
        batch.Resize(inBuffer_.size());
      }
      int64_t blockConsumed = 0;
      try {
        const TStoredBlock block = ReadStoredBlock(currentEntry_.PartStoredSize - consumed, blockConsumed,
                                                   batch.Next(), batch.Capacity());
        batch.Add(block.Size, block.Check);
      } catch (const EAbort&) {
        throw;
      } catch (...) {
        flush();
        throw;
      }
      if (batch.Full()) flush();
      consumed += blockConsumed;
      // The bar stays where it is (nothing is extracted yet); a cancel is heard.
      ProgressStep();
    }
    flush();
    if (archive::IsFinalPart(currentEntry_) || SingleSegment()) return;
    if (!NextSegmentIfAtEnd()) ThrowBadCRC();
  }
}
