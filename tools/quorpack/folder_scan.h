// The contents of a folder as a package stores them: every file below it and every empty
// folder, with stored paths relative to it (backslashes), attributes and dates, in the
// package's order: names compared folder level by folder level without regard to case,
// so a folder's contents follow each other and come after the folders above them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "os/datetime.h"

struct SourceItem {
  std::string StoredName;  // "Programa\Ayuda\LEEME.TXT"; a folder without its backslash
  std::string Path;        // where it is read from
  bool Folder = false;
  uint32_t Attributes = 0;
  os::TDateTime FileDate = 0;  // local last-write time, 2-second resolution
  int64_t Size = 0;
};

// Refuses names code page 1252 cannot hold (SystemTextError naming the file as it is on
// disk), and (Exception) names Windows cannot hold, two names that differ only in case, and
// nesting deeper than any real package (a folder link that loops).
std::vector<SourceItem> ScanFolder(const std::string& root);
