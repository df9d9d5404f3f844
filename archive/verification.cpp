// The checksum pass that an extraction with VerifyBeforeWriting runs before its first
// write: the catalogue walked over every segment, every block read, deciphered and
// checked against its checksum, nothing inflated and nothing written. A package damaged
// anywhere thus fails before the installation is touched, with the texts a damaged block
// gives while extracting. Reading and checking costs a fraction of inflating and writing.
#include "archive/exceptions.h"
#include "archive/extractor.h"
#include "archive/format.h"
#include "archive/messages.h"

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
  while (MoreEntries()) {
    entrySegment_ = header_.SegmentNumber;
    entryPosition_ = stream_.Position();
    ReadEntry(currentEntry_);
    const TFileEntry entry = currentEntry_;
    const std::string status = archive::FormatText(Messages().CheckingFile, {entry.Name, int64_t{entry.Size}});
    DisplayMessage(status, status);
    try {
      CheckBlocks();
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

void TCustomExtractor::CheckBlocks() {
  if (currentEntry_.Size == 0) return;
  TFlagScope copying(copying_);
  if (currentEntry_.FileOffset != 0 && !SingleSegment()) ThrowBadCRC();
  for (;;) {
    int64_t consumed = 0;
    while (consumed < currentEntry_.PartStoredSize) {
      if (SingleSegment() && AtSegmentEnd()) return;
      int64_t blockConsumed = 0;
      ReadCheckedBlock(currentEntry_.PartStoredSize - consumed, blockConsumed);
      consumed += blockConsumed;
      // The bar stays where it is (nothing is extracted yet); a cancel is heard.
      ProgressStep();
    }
    if (archive::IsFinalPart(currentEntry_) || SingleSegment()) return;
    if (!NextSegmentIfAtEnd()) ThrowBadCRC();
  }
}
