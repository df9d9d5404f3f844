// The contents of a folder as a package stores them: every file below it and every empty
// folder, with stored paths relative to it (backslashes), attributes and dates, in the
// package's order: names compared folder level by folder level without regard to case,
// so a folder's contents follow each other and come after the folders above them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "os/datetime.h"
#include "os/folder.h"

namespace quorpack {

struct SourceItem {
  std::string StoredName;     // "Programa\Ayuda\LEEME.TXT"; a folder without its backslash
  std::string Path;           // where it is read from (a followed link's target)
  os::FileIdentity Identity;  // the file the scan saw: what is packed must be that file
  bool Folder = false;
  uint32_t Attributes = 0;
  os::TDateTime FileDate = 0;  // local last-write time, 2-second resolution
  int64_t Size = 0;
};

// Every entry is looked at without following it. Refuses names code page 1252 cannot hold
// (SystemTextError naming the file as it is on disk), and (Exception, naming the entry)
// names Windows cannot hold, two names that differ only in case, nesting deeper than any
// real package, a device, FIFO or socket, and a symbolic link, junction or reparse point.
// With FollowLinks a link is taken as its final target instead, when that is a file or
// a folder inside the source folder; a broken link, a link leaving the folder, one to
// anything else and one to a folder it lies in (a loop) are still refused.
std::vector<SourceItem> ScanFolder(const std::string& root, bool followLinks = false);

}  // namespace quorpack
