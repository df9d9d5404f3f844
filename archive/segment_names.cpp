#include "archive/segment_names.h"

#include <algorithm>
#include <cstdio>

#include "os/path.h"

namespace archive {

SegmentNameParts SplitSegmentName(const std::string& fileName) {
  // A slash separates folders as a backslash does (a path typed on a command line): the
  // parts are found on the name with backslashes and cut from the name as given.
  std::string backslashed = fileName;
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  const size_t driveEnd = os::ExtractFileDrive(backslashed).size();
  // A bare "\\server\share" is all drive: no folder, no file name.
  const size_t nameStart = std::max(driveEnd, os::ExtractFilePath(backslashed).size());
  SegmentNameParts parts;
  parts.Drive = fileName.substr(0, driveEnd);
  parts.Folder = fileName.substr(driveEnd, nameStart - driveEnd);
  std::string name = fileName.substr(nameStart);
  parts.Extension = os::ExtractFileExt(name);
  parts.BaseName = name.substr(0, name.size() - parts.Extension.size());
  size_t last = parts.BaseName.find_last_not_of("0123456789");
  if (last != std::string::npos && last + 1 < parts.BaseName.size() && parts.BaseName[last] == '-')
    parts.BaseName.erase(last);
  return parts;
}

std::string SegmentName(const SegmentNameParts& parts, int k) {
  std::string prefix = parts.Drive + parts.Folder + parts.BaseName;
  if (k <= 1) return prefix + parts.Extension;
  char number[16];
  std::snprintf(number, sizeof number, ".%03d", k - 1);
  return prefix + number;
}

}  // namespace archive
