// One file entry as the extractor reads it (NameLength, Name, then the 42 bytes of fixed
// fields) and what extraction derives from it without touching files: the destination
// folder, the file date in the file system's forms and the dialogs' size-and-date text.
// The writer's serializer must give the parsed entry back.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/engine_dialogs.h"
#include "archive/extractor.h"
#include "archive/format.h"
#include "fuzz/fuzz_check.h"
#include "os/datetime.h"
#include "os/path.h"

namespace {

// A folder that exists nowhere: DestinationFolder only probes drives and shares.
const std::string kExtractPath = "Q:\\QUOR\\DESTINO";

bool SameDate(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) || (std::isnan(a) && std::isnan(b));
}

void CheckRoundTrip(const archive::TFileEntry& entry) {
  const std::vector<uint8_t> bytes = archive::SerializeEntry(entry);
  FUZZ_CHECK(bytes.size() == entry.DiskSize());
  FUZZ_CHECK(archive::ParseEntryNameLength(bytes.data()) == static_cast<int32_t>(entry.Name.size()));
  archive::TFileEntry again;
  archive::ParseEntryFields(bytes.data() + archive::kEntryNameAt + entry.Name.size(), again);
  FUZZ_CHECK(SameDate(again.FileDate, entry.FileDate));
  FUZZ_CHECK(again.Attributes == entry.Attributes && again.Segment == entry.Segment &&
             again.EntryOffset == entry.EntryOffset && again.FileOffset == entry.FileOffset &&
             again.Flags == entry.Flags && again.Size == entry.Size && again.StoredSize == entry.StoredSize &&
             again.PartSize == entry.PartSize && again.PartStoredSize == entry.PartStoredSize &&
             again.UserTag == entry.UserTag);
}

void CheckDestination(archive::TExtractor& extractor, const archive::TFileEntry& entry) {
  const std::string folder = extractor.DestinationFolder(entry.Name);
  const std::string stored = os::ExtractFilePath(entry.Name);
  // A stored folder without a drive or a share goes below the extraction folder.
  if (stored.find(':') == std::string::npos && stored.rfind("\\\\", 0) != 0)
    FUZZ_CHECK(folder == os::AddBackslash(kExtractPath) + stored);
  // What the overwrite and error dialogs show of the name and of the target.
  archive::ShortenDialogPath(entry.Name);
  archive::ShortenDialogPath(os::AddBackslash(folder) + os::ExtractFileName(entry.Name));
}

void CheckDates(const archive::TFileEntry& entry) {
  archive::DialogSizeAndDate(entry.Size, entry.FileDate);
  const int32_t fileDate = os::DateTimeToFileDate(entry.FileDate);
  if (fileDate == os::kNoFileDate) return;
  int64_t fileTime = 0;
  os::FileDateToFileTimeUtc(fileDate, fileTime);
  os::DateTimeParts parts;
  FUZZ_CHECK(os::DecodeFileDate(fileDate, parts));
  FUZZ_CHECK(parts.Year >= 1980 && parts.Year <= 2107);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < archive::kEntryFixedSize) return 0;
  const int32_t nameLength = archive::ParseEntryNameLength(data);
  if (nameLength < 0 || static_cast<size_t>(nameLength) > size - archive::kEntryFixedSize) return 0;
  archive::TFileEntry entry;
  entry.Name.assign(reinterpret_cast<const char*>(data) + archive::kEntryNameAt, static_cast<size_t>(nameLength));
  archive::ParseEntryFields(data + archive::kEntryNameAt + nameLength, entry);
  CheckRoundTrip(entry);

  static archive::TExtractor extractor;
  extractor.SetExtractPath(kExtractPath);
  CheckDestination(extractor, entry);
  CheckDates(entry);
  return 0;
}
