#include "tests/support/test_package.h"

namespace test_support {

TWrittenPackage WriteTestPackage(const std::string& path, const archive::TArchiveOptions& options,
                                 const std::vector<TTestEntry>& entries, TDateTime fileDate) {
  archive::TArchiveWriter writer(path, options);
  for (const TTestEntry& file : entries) {
    archive::TEntryOptions entry;
    entry.Name = file.Name;
    entry.FileDate = fileDate;
    entry.Attributes = file.Attributes;
    entry.UserTag = file.UserTag;
    if (file.Folder) writer.AddFolder(entry);
    else writer.AddData(entry, file.Content);
  }
  TWrittenPackage written;
  written.Start = writer.Finish();
  written.Files = writer.SegmentFiles();
  return written;
}

}  // namespace test_support
