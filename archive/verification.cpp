// The checksum pass that an extraction with VerifyBeforeWriting runs before it writes:
// each segment is checked when the extraction first reaches an entry in it, from that
// entry to the segment's end, every block read, deciphered and checked against its
// checksum, nothing inflated and nothing written. A package of one segment is thus checked
// whole before its first write, and a damaged segment fails before any file that starts
// in it is written, with the texts a damaged block gives while extracting. A file that
// continues into the next segment has its blocks there checked as it is copied, and lands
// only once all of them have. No segment is asked for twice. Reading and checking costs a
// fraction of inflating and writing.
#include "archive/block_batch.h"
#include "archive/exceptions.h"
#include "archive/extractor.h"
#include "archive/format.h"
#include "archive/messages.h"

namespace archive {

void TCustomExtractor::CheckSegmentBeforeWriting() {
  if (Archive().Header.SegmentNumber <= cursor_.CheckedSegment) return;
  cursor_.CheckedSegment = Archive().Header.SegmentNumber;
  const int64_t resume = Archive().Stream.Position();
  BlockBatch& batch = Buffers().Batch;
  batch.Clear();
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

void TCustomExtractor::CheckBlocks(BlockBatch& batch) {
  if (cursor_.Entry.Size == 0) return;
  // Only a segment's first part may continue a file, and the check starts after it.
  if (cursor_.Entry.FileOffset != 0 && !SingleSegment()) ThrowBadCRC();
  // The blocks of the part are read into the batch and checked together; a failure to
  // read a later block is reported after the blocks before it have been checked, so the
  // first failure in the package's order is the one reported.
  auto flush = [&] {
    const bool good = batch.FirstBadBlock() == batch.Count();
    batch.Clear();
    if (!good) ThrowBadChecksum();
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
      batch.Add(block, blockConsumed);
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
