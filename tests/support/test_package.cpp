/*
 * Writes the test entries through the archive writer, each as a folder or a data entry with its
 * name, attributes, user tag and the shared date, and returns the start offset and segment files
 * the writer reports.
 */
#include "tests/support/test_package.h"

namespace test_support {

WrittenPackage WriteTestPackage(const std::string& path, const archive::ArchiveOptions& options,
                                const std::vector<TestEntry>& entries, os::TDateTime fileDate) {
  archive::ArchiveWriter writer(path, options);
  for (const TestEntry& file : entries) {
    archive::EntryOptions entry;
    entry.Name = file.Name;
    entry.FileDate = fileDate;
    entry.Attributes = file.Attributes;
    entry.UserTag = file.UserTag;
    if (file.Folder)
      writer.AddFolder(entry);
    else
      writer.AddData(entry, file.Content);
  }
  WrittenPackage written;
  written.Start = writer.Finish();
  written.Files = writer.SegmentFiles();
  return written;
}

}  // namespace test_support
