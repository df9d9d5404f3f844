#include "tools/quorpack/package_reader.h"

#include "archive/trailer.h"
#include "os/path.h"
#include "os/text.h"

TPackageReader::TPackageReader(const std::string& path) {
  archiveOffset_ = ReadArchiveOffset(path);
  SetStartOffset(archiveOffset_);
  SetFileName(path);
}

TArchiveHeader TPackageReader::ReadFileHeader() {
  OpenArchiveStream();
  TArchiveHeader header = header_;
  CloseStream();
  return header;
}

void TPackageReader::VerifyAll() {
  if (RefuseWhenBusy()) return;
  operationResult_ = 0;
  operationKind_ = TOperationKind::Extracting;
  StartOperation();
  try {
    RequireOpenArchive();
    bytesToProcess_ = totalToProcess_;
    if (!SingleSegment()) ChangeSegment(1);
    ReadCurrentHeader();
    operationResult_ = -1;
    while (MoreEntries()) {
      entrySegment_ = header_.SegmentNumber;
      entryPosition_ = stream_.Position();
      ReadEntry(currentEntry_);
      const TFileEntry entry = currentEntry_;
      std::string status = archive::FormatText(Messages().CheckingFile, {entry.Name, int64_t{entry.Size}});
      DisplayMessage(status, status);
      const int64_t expected = (entry.Flags & archive::efFolder) ? 0 : entry.Size;
      if (VerifyBlocks() != expected) ThrowDataMismatch(entry);
      ++filesDone_;
      if (OnFileVerified) OnFileVerified(this, entry);
      NextSegmentIfAtEnd();
    }
    operationResult_ = 1;
  } catch (...) {
    EndOperation();
    throw;
  }
  EndOperation();
}

int64_t TPackageReader::VerifyBlocks() {
  // While "copying", a segment change reads the continuation entry and compares it.
  TFlagScope copying(copying_);
  int64_t produced = 0;
  for (;;) {
    int64_t consumed = 0;
    while (consumed < currentEntry_.PartStoredSize) {
      int64_t blockConsumed = 0;
      TBlockData data = ReadBlock(currentEntry_.PartStoredSize - consumed, blockConsumed);
      produced += static_cast<int64_t>(data.Size);
      bytesProcessed_ += static_cast<double>(blockConsumed);
      ProgressStep();
      consumed += blockConsumed;
    }
    if (archive::IsFinalPart(currentEntry_) || SingleSegment()) return produced;
    // The next part starts the next segment with its continuation entry.
    if (!NextSegmentIfAtEnd()) ThrowBadCRC();
    if (currentEntry_.FileOffset != produced) ThrowDataMismatch(currentEntry_);
  }
}

void TPackageReader::ThrowDataMismatch(const TFileEntry& entry) const {
  throw Exception(archive::FormatText(Es("Los datos de \"%s\" no corresponden a su entrada (%d bytes)"),
                                      {entry.Name, int64_t{entry.Size}}));
}

void TPackageReader::ForceFolder(const std::string& folder) { ForceFolders(os::AddBackslash(folder)); }
