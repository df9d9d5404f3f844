// A test package written by the project's own writer from a list of entries: the one
// place where tests and the fuzz seed generator turn files into a package.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "archive/writer.h"

namespace test_support {

// One entry: a file of Content, or (Folder) a folder, whose name ends in '\'.
struct TestEntry {
  std::string Name;
  std::vector<uint8_t> Content;
  int32_t Attributes = archive::EntryOptions().Attributes;
  uint8_t UserTag = archive::EntryOptions().UserTag;
  bool Folder = false;
};

struct WrittenPackage {
  int64_t Start = 0;               // the archive's offset in the first file
  std::vector<std::string> Files;  // the package's files, first file first
};

// Writes Entries in order, every one dated FileDate, as the package whose first file is Path.
WrittenPackage WriteTestPackage(const std::string& path, const archive::ArchiveOptions& options,
                                const std::vector<TestEntry>& entries, os::TDateTime fileDate);

}  // namespace test_support
