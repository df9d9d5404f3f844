// Archives split over several segment files: moving to the next segment while reading,
// asking for disks and files, and locating the last segment when an archive is opened.
#include <algorithm>
#include <cctype>

#include "archive/exceptions.h"
#include "archive/extractor.h"
#include "os/fs.h"
#include "os/path.h"

namespace archive {

namespace {

bool SameFile(const TFileEntry& a, const TFileEntry& b) {
  return a.Name == b.Name && a.Size == b.Size && a.FileDate == b.FileDate;
}

// A drive answer: "A:" or longer; a shorter answer or one without the colon keeps the
// previous drive, and a drive that is not a letter is refused.
std::string DriveAnswer(const std::string& answer, const std::string& previous) {
  std::string drive = answer.size() >= 2 && answer[1] == ':' ? answer.substr(0, 2) : previous;
  if (drive.empty() || !std::isalpha(static_cast<unsigned char>(drive[0]))) throw Exception("Not a valid drive ID");
  return drive;
}

}  // namespace

// ---- seals ----------------------------------------------------------------------
//
// A split package whose first file is signed covers its later segment files through
// their seals: each segment's header holds the SHA-256 of the whole next segment file,
// so the first file binds the second, the second the third, and so on. A later segment
// of a sealed archive is hashed whole through the handle it is then read from, before
// anything of it is read, and refused as not being the wanted segment when it does not
// match. Archives whose first segment holds no seal are read as they always were.

bool TCustomExtractor::ReadingInnerArchive() const {
  return !Archive().TempFileName.empty() && Archive().FileName == Archive().TempFileName;
}

void TCustomExtractor::CheckOpenedFile() {
  ReaderArchive& file = Archive();
  const int k = file.CurrentSegment;
  if (!file.Sealed || k < 2 || ReadingInnerArchive()) return;
  const auto seal = file.SegmentDigests.find(k);
  if (seal == file.SegmentDigests.end() || file.Stream.Digest() != seal->second)
    throw EArchiver(FormatText(Messages().WrongSegment, {int64_t{k}, file.NameParts.BaseName}));
  file.LastSegmentChecked = std::max(file.LastSegmentChecked, k);
}

void TCustomExtractor::NoteSegmentSeal() {
  ReaderArchive& file = Archive();
  if (ReadingInnerArchive()) return;
  const int k = file.CurrentSegment;
  const TArchiveHeader& header = file.Header;
  // The first file is where trust starts; a later one is trusted once it matched.
  if (k == 1) file.Sealed = header.SegmentNumber == 1 && header.HasNextSegmentDigest();
  if (!file.Sealed) return;
  if (header.HasNextSegmentDigest()) file.SegmentDigests[k + 1] = header.NextSegmentDigest();
}

// ---- moving between segments ------------------------------------------------------

bool TCustomExtractor::NextSegmentIfAtEnd() {
  const ReaderArchive& file = Archive();
  if (!file.AtSegmentEnd() || (file.Header.HeaderFlags & hfLastSegment) || SingleSegment()) return false;
  ChangeSegment(file.Header.SegmentNumber + 1);
  return true;
}

bool TCustomExtractor::ProbeHeader(const std::string& fileName, TArchiveHeader& header) {
  if (!IsArchiveFileHeld(fileName) && !os::FileExists(fileName)) return false;
  ArchiveStream probe;
  if (!OpenArchiveFile(fileName, probe, false)) return false;
  try {
    probe.SeekTo(ArchiveStartFor(fileName));
    return ReadHeader(probe, header);
  } catch (const Exception&) {
    return false;
  }
}

bool TCustomExtractor::SegmentChecksOut(const std::string& fileName, int k, int32_t archiveId) {
  TArchiveHeader header;
  return ProbeHeader(fileName, header) && header.ArchiveId == archiveId && header.SegmentNumber == k;
}

bool TCustomExtractor::IsLastSegmentOf(const std::string& fileName, int32_t archiveId) {
  TArchiveHeader header;
  return ProbeHeader(fileName, header) && header.ArchiveId == archiveId && (header.HeaderFlags & hfLastSegment);
}

std::string TCustomExtractor::AskSegmentOnRemovable(int k, int32_t archiveId) {
  ReaderArchive& file = Archive();
  for (;;) {
    std::string drive = file.NameParts.Drive;
    if (OnInsertDisk) {
      OnInsertDisk(this, k, drive);
    } else if (Dialogs()) {
      if (!InputQuery(Messages().SystemMessage, FormatText(Messages().InsertDisk, {int64_t{k}, drive}), drive)) Abort();
    } else {
      throw EArchiver(FormatText(Messages().WrongSegment, {int64_t{k}, file.NameParts.BaseName}));
    }
    file.NameParts.Drive = DriveAnswer(drive, file.NameParts.Drive);
    std::string name = SegmentFileName(k);
    if (os::DriveSize(file.NameParts.Drive) >= 0 && SegmentChecksOut(name, k, archiveId)) return name;
  }
}

std::string TCustomExtractor::AskSegmentFile(int k, int32_t archiveId) {
  ReaderArchive& file = Archive();
  for (;;) {
    std::string name = SegmentFileName(k);
    if (OnLocateSegment) {
      OnLocateSegment(this, k, name);
    } else if (Dialogs()) {
      if (!AskFileName(Messages().LocateSegment, name)) Abort();
    } else {
      throw EArchiver(FormatText(Messages().WrongSegment, {int64_t{k}, file.NameParts.BaseName}));
    }
    if (SegmentChecksOut(name, k, archiveId)) return name;
    ShowMessageBox(FormatText(Messages().WrongSegment, {int64_t{k}, file.NameParts.BaseName}), MessageKind::Warning);
  }
}

void TCustomExtractor::ChangeSegment(int k) {
  ReaderArchive& file = Archive();
  if (k == file.Header.SegmentNumber && file.Stream.IsOpen()) return;
  TimingPause pause(Operation().Timing);
  const int32_t archiveId = file.Header.ArchiveId;
  const TFileEntry previous = cursor_.Entry;
  const double knownTotal = Operation().TotalToProcess;
  CloseStream();
  file.FileName = SegmentFileName(k);
  if (!SegmentChecksOut(file.FileName, k, archiveId))
    file.FileName = os::IsRemovableDrive(os::ExtractFileDrive(file.FileName)) ? AskSegmentOnRemovable(k, archiveId)
                                                                              : AskSegmentFile(k, archiveId);
  file.CurrentSegment = k;
  OpenArchiveStream();
  double total = file.Header.Totals.TotalStoredSize();
  if (total > knownTotal) {
    if (Operation().BytesToProcess == knownTotal) Operation().BytesToProcess = total;
    Operation().TotalToProcess = total;
    ProgressStep();
  }
  if (OnSegmentChanged) OnSegmentChanged(this);
  if (cursor_.Copying || cursor_.Skipping) {
    ReadEntry(cursor_.Entry);
    if (!SameFile(cursor_.Entry, previous)) throw EArchiver(Messages().WrongNextSegment);
  }
}

std::string TCustomExtractor::SearchLastSegmentOnDrive(const std::string& drive, int32_t archiveId) {
  ReaderArchive& file = Archive();
  os::Finder finder(drive + file.NameParts.Folder + file.NameParts.BaseName + "*");
  os::FindData found;
  while (finder.Next(found)) {
    std::string name = drive + file.NameParts.Folder + found.Name;
    if (!(found.Attributes & os::faDirectory) && IsLastSegmentOf(name, archiveId)) return name;
  }
  return std::string();
}

void TCustomExtractor::LocateLastSegment() {
  ReaderArchive& file = Archive();
  // Sealed: segment after segment, each checked against the seal of the one before.
  if (file.Sealed) {
    while (!(file.Header.HeaderFlags & hfLastSegment)) ChangeSegment(file.Header.SegmentNumber + 1);
    return;
  }
  TimingPause pause(Operation().Timing);
  const int32_t archiveId = file.Header.ArchiveId;
  const int first = file.Header.SegmentNumber;
  CloseStream();
  std::string last;
  // The following segment files, while they exist and belong to the archive.
  for (int k = first + 1; k <= 0xFFFF && last.empty(); ++k) {
    std::string name = SegmentFileName(k);
    TArchiveHeader header;
    if (!ProbeHeader(name, header) || header.ArchiveId != archiveId) break;
    if (header.HeaderFlags & hfLastSegment) last = name;
  }
  const std::string refusal = FormatText(Messages().LocateLastSegment, {file.NameParts.BaseName});
  if (last.empty() && os::IsRemovableDrive(os::ExtractFileDrive(file.FileName))) {
    while (last.empty()) {
      std::string drive = file.NameParts.Drive;
      if (OnInsertLastDisk) {
        OnInsertLastDisk(this, drive);
      } else if (Dialogs()) {
        if (!InputQuery(Messages().SystemMessage, FormatText(Messages().InsertLastSegment, {drive}), drive)) Abort();
      } else {
        throw EArchiver(refusal);
      }
      drive = DriveAnswer(drive, file.NameParts.Drive);
      if (os::DriveSize(drive) >= 0) last = SearchLastSegmentOnDrive(drive, archiveId);
    }
  }
  while (last.empty()) {
    std::string path = file.FileName;
    if (OnLocateLastSegment) {
      OnLocateLastSegment(this, path);
    } else if (Dialogs()) {
      if (!AskFileName(refusal, path)) Abort();
    } else {
      throw EArchiver(refusal);
    }
    if (IsLastSegmentOf(path, archiveId))
      last = path;
    else
      ShowMessageBox(Messages().WrongLastSegment, MessageKind::Warning);
  }
  file.FileName = last;
  OpenArchiveStream();
  file.CurrentSegment = file.Header.SegmentNumber;
}

}  // namespace archive
