// Archives split over several segment files: moving to the next segment while reading,
// asking for disks and files, and locating the last segment when an archive is opened.
#include <cctype>

#include "archive/exceptions.h"
#include "archive/extractor.h"
#include "os/fs.h"
#include "os/path.h"

using archive::FormatText;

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

bool TCustomExtractor::NextSegmentIfAtEnd() {
  if (!AtSegmentEnd() || (header_.HeaderFlags & archive::hfLastSegment) || SingleSegment()) return false;
  ChangeSegment(header_.SegmentNumber + 1);
  return true;
}

bool TCustomExtractor::ProbeHeader(const std::string& fileName, TArchiveHeader& header) {
  if (!os::FileExists(fileName)) return false;
  TArchiveStream probe;
  if (!probe.Open(fileName)) return false;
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
  return ProbeHeader(fileName, header) && header.ArchiveId == archiveId &&
         (header.HeaderFlags & archive::hfLastSegment);
}

std::string TCustomExtractor::AskSegmentOnRemovable(int k, int32_t archiveId) {
  for (;;) {
    std::string drive = nameParts_.Drive;
    if (OnInsertDisk) {
      OnInsertDisk(this, k, drive);
    } else if (dialogs_) {
      if (!InputQuery(Messages().SystemMessage, FormatText(Messages().InsertDisk, {int64_t{k}, drive}), drive)) Abort();
    } else {
      throw EArchiver(FormatText(Messages().WrongSegment, {int64_t{k}, nameParts_.BaseName}));
    }
    nameParts_.Drive = DriveAnswer(drive, nameParts_.Drive);
    std::string name = SegmentFileName(k);
    if (os::DriveSize(nameParts_.Drive) >= 0 && SegmentChecksOut(name, k, archiveId)) return name;
  }
}

std::string TCustomExtractor::AskSegmentFile(int k, int32_t archiveId) {
  for (;;) {
    std::string name = SegmentFileName(k);
    if (OnLocateSegment) {
      OnLocateSegment(this, k, name);
    } else if (dialogs_) {
      if (!AskFileName(Messages().LocateSegment, name)) Abort();
    } else {
      throw EArchiver(FormatText(Messages().WrongSegment, {int64_t{k}, nameParts_.BaseName}));
    }
    if (SegmentChecksOut(name, k, archiveId)) return name;
    ShowMessageBox(FormatText(Messages().WrongSegment, {int64_t{k}, nameParts_.BaseName}), TMessageKind::Warning);
  }
}

void TCustomExtractor::ChangeSegment(int k) {
  if (k == header_.SegmentNumber && stream_.IsOpen()) return;
  TTimingPause pause(*this);
  const int32_t archiveId = header_.ArchiveId;
  const TFileEntry previous = currentEntry_;
  const double knownTotal = totalToProcess_;
  CloseStream();
  fileName_ = SegmentFileName(k);
  if (!SegmentChecksOut(fileName_, k, archiveId))
    fileName_ = os::IsRemovableDrive(os::ExtractFileDrive(fileName_)) ? AskSegmentOnRemovable(k, archiveId)
                                                                      : AskSegmentFile(k, archiveId);
  currentSegment_ = k;
  OpenArchiveStream();
  double total = header_.Totals.TotalStoredSize();
  if (total > knownTotal) {
    if (bytesToProcess_ == knownTotal) bytesToProcess_ = total;
    totalToProcess_ = total;
    ProgressStep();
  }
  if (OnSegmentChanged) OnSegmentChanged(this);
  if (copying_ || skipping_) {
    ReadEntry(currentEntry_);
    if (!SameFile(currentEntry_, previous)) throw EArchiver(Messages().WrongNextSegment);
  }
}

std::string TCustomExtractor::SearchLastSegmentOnDrive(const std::string& drive, int32_t archiveId) {
  os::Finder finder(drive + nameParts_.Folder + nameParts_.BaseName + "*");
  os::FindData found;
  while (finder.Next(found)) {
    std::string name = drive + nameParts_.Folder + found.Name;
    if (!(found.Attributes & os::faDirectory) && IsLastSegmentOf(name, archiveId)) return name;
  }
  return std::string();
}

void TCustomExtractor::LocateLastSegment() {
  TTimingPause pause(*this);
  const int32_t archiveId = header_.ArchiveId;
  const int first = header_.SegmentNumber;
  CloseStream();
  std::string last;
  // The following segment files, while they exist and belong to the archive.
  for (int k = first + 1; k <= 0xFFFF && last.empty(); ++k) {
    std::string name = SegmentFileName(k);
    TArchiveHeader header;
    if (!ProbeHeader(name, header) || header.ArchiveId != archiveId) break;
    if (header.HeaderFlags & archive::hfLastSegment) last = name;
  }
  const std::string refusal = FormatText(Messages().LocateLastSegment, {nameParts_.BaseName});
  if (last.empty() && os::IsRemovableDrive(os::ExtractFileDrive(fileName_))) {
    while (last.empty()) {
      std::string drive = nameParts_.Drive;
      if (OnInsertLastDisk) {
        OnInsertLastDisk(this, drive);
      } else if (dialogs_) {
        if (!InputQuery(Messages().SystemMessage, FormatText(Messages().InsertLastSegment, {drive}), drive)) Abort();
      } else {
        throw EArchiver(refusal);
      }
      drive = DriveAnswer(drive, nameParts_.Drive);
      if (os::DriveSize(drive) >= 0) last = SearchLastSegmentOnDrive(drive, archiveId);
    }
  }
  while (last.empty()) {
    std::string path = fileName_;
    if (OnLocateLastSegment) {
      OnLocateLastSegment(this, path);
    } else if (dialogs_) {
      if (!AskFileName(refusal, path)) Abort();
    } else {
      throw EArchiver(refusal);
    }
    if (IsLastSegmentOf(path, archiveId)) last = path;
    else ShowMessageBox(Messages().WrongLastSegment, TMessageKind::Warning);
  }
  fileName_ = last;
  OpenArchiveStream();
  currentSegment_ = header_.SegmentNumber;
}
