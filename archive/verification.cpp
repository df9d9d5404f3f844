// The checksum pass that an extraction with VerifyBeforeWriting runs before it writes:
// each segment is checked when the extraction first reaches an entry in it, from that
// entry to the segment's end, every block read, deciphered and checked against its
// checksum, nothing inflated and nothing written. A package of one segment is thus checked
// whole before its first write, and a damaged segment fails before any file that starts
// in it is written, with the texts a damaged block gives while extracting. A file that
// continues into the next segment has its blocks there checked as it is copied, and lands
// only once all of them have. No segment is asked for twice. Reading and checking costs a
// fraction of inflating and writing.
//
// The blocks of consecutive parts share the batch, so that the one-block files a package
// is mostly made of are checked eight at a time; a failure is still dispatched for its own
// entry, and only once every block before it has checked out.
#include <optional>

#include "archive/block_batch.h"
#include "archive/exceptions.h"
#include "archive/extractor.h"
#include "archive/format.h"
#include "archive/messages.h"

namespace archive {

struct TCustomExtractor::UncheckedParts {
  struct Part {
    int64_t Entry;  // where its entry starts in the segment
    int64_t End;    // where the part ends
    size_t Blocks;  // its blocks waiting in the batch
  };
  // In the package's order, the last being the part being read. A part left without a
  // block in the batch gives way to the next, so there are never more than the batch's
  // blocks and one.
  Part Waiting[kBatchBlocks + 1];
  size_t Count = 0;
  // The part a thrown failure belongs to (its entry then the current one); none for a
  // failure that leaves the check as it is.
  std::optional<size_t> Failed;

  size_t Last() const { return Count - 1; }
};

void TCustomExtractor::CheckSegmentBeforeWriting() {
  if (Archive().Header.SegmentNumber <= cursor_.CheckedSegment) return;
  cursor_.CheckedSegment = Archive().Header.SegmentNumber;
  const int64_t resume = Archive().Stream.Position();
  BlockBatch& batch = Buffers().Batch;
  UncheckedParts parts;
  for (bool checked = false; !checked;) {
    batch.Clear();
    parts.Count = 0;
    parts.Failed.reset();
    try {
      while (!Archive().AtSegmentEnd()) CheckNextPart(batch, parts);
      CheckWaitingBlocks(batch, parts);
      checked = true;
    } catch (const EAbort&) {
      throw;
    } catch (const Exception& error) {
      if (!parts.Failed) throw;
      // Dispatched as the extraction would, for the entry the failure belongs to (its
      // status shown again when a later entry's has been); an entry the answer skips here
      // meets its failure again when it is extracted. The check goes on after that entry's
      // part in this segment, leaving the progress where the extraction has it.
      const UncheckedParts::Part failed = parts.Waiting[*parts.Failed];
      if (*parts.Failed != parts.Last()) ShowCheckStatus(cursor_.Entry);
      const ErrorDecision decision = DecideOnError(error, cursor_.Entry);
      if (!decision.Proceed) {
        if (decision.Told) Abort();
        throw;
      }
      Archive().Stream.SeekTo(failed.End);
    }
  }
  Archive().Stream.SeekTo(resume);
}

void TCustomExtractor::CheckNextPart(BlockBatch& batch, UncheckedParts& parts) {
  const int64_t entryAt = Archive().Stream.Position();
  try {
    ReadEntry(cursor_.Entry);
  } catch (const EAbort&) {
    throw;
  } catch (...) {
    // An unreadable entry leaves the check undispatched, after the blocks before it.
    CheckWaitingBlocks(batch, parts);
    throw;
  }
  const TFileEntry& entry = cursor_.Entry;
  if (parts.Count > 0 && parts.Waiting[parts.Last()].Blocks == 0) --parts.Count;
  parts.Waiting[parts.Count++] = {entryAt, Archive().Stream.Position() + entry.PartStoredSize, 0};
  ShowCheckStatus(entry);
  CheckBlocks(batch, parts);
  // A part that continues the file elsewhere ends its segment.
  if (!IsFinalPart(entry) && !SingleSegment() && !Archive().AtSegmentEnd()) {
    CheckWaitingBlocks(batch, parts);
    parts.Failed = parts.Last();
    ThrowBadCRC();
  }
}

void TCustomExtractor::CheckBlocks(BlockBatch& batch, UncheckedParts& parts) {
  if (cursor_.Entry.Size == 0) return;
  // Only a segment's first part may continue a file, and the check starts after it.
  if (cursor_.Entry.FileOffset != 0 && !SingleSegment()) {
    CheckWaitingBlocks(batch, parts);
    parts.Failed = parts.Last();
    ThrowBadCRC();
  }
  int64_t consumed = 0;
  while (consumed < cursor_.Entry.PartStoredSize) {
    if (SingleSegment() && Archive().AtSegmentEnd()) break;
    if (batch.Capacity() != Buffers().In.size()) {
      CheckWaitingBlocks(batch, parts);
      batch.Resize(Buffers().In.size());
    }
    // The key is asked for only once the blocks before have checked out.
    if ((cursor_.Entry.Flags & efEncrypted) && !CryptKey().Known) CheckWaitingBlocks(batch, parts);
    int64_t blockConsumed = 0;
    try {
      const StoredBlock block =
          ReadStoredBlock(cursor_.Entry.PartStoredSize - consumed, blockConsumed, batch.Next(), batch.Capacity());
      batch.Add(block, blockConsumed);
      ++parts.Waiting[parts.Last()].Blocks;
    } catch (const EAbort&) {
      throw;
    } catch (...) {
      // Not a guard: the check throws when an earlier block fails, and that failure,
      // first in the package's order, replaces this one.
      CheckWaitingBlocks(batch, parts);
      parts.Failed = parts.Last();
      throw;
    }
    if (batch.Full()) CheckWaitingBlocks(batch, parts);
    consumed += blockConsumed;
    // The bar stays where it is (nothing more is extracted); a cancel is heard.
    ProgressStep();
  }
}

void TCustomExtractor::CheckWaitingBlocks(BlockBatch& batch, UncheckedParts& parts) {
  size_t bad = batch.FirstBadBlock();
  const bool good = bad == batch.Count();
  batch.Clear();
  if (good) {
    // Only the part being read may have more blocks to come.
    if (parts.Count > 0) {
      parts.Waiting[0] = parts.Waiting[parts.Last()];
      parts.Waiting[0].Blocks = 0;
      parts.Count = 1;
    }
    return;
  }
  size_t owner = 0;
  while (bad >= parts.Waiting[owner].Blocks) bad -= parts.Waiting[owner++].Blocks;
  parts.Failed = owner;
  // The failure is its entry's, which says which text it has (a wrong key or damage): an
  // earlier part's entry is read again.
  if (owner != parts.Last()) {
    Archive().Stream.SeekTo(parts.Waiting[owner].Entry);
    ReadEntry(cursor_.Entry);
  }
  ThrowBadChecksum();
}

void TCustomExtractor::ShowCheckStatus(const TFileEntry& entry) {
  const std::string status = FormatText(Messages().CheckingFile, {entry.Name, int64_t{entry.Size}});
  DisplayMessage(status, status);
}

}  // namespace archive
