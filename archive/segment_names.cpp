#include "archive/segment_names.h"

#include <cstdio>

#include "os/path.h"

namespace archive {

TSegmentNameParts SplitSegmentName(const std::string& fileName) {
  TSegmentNameParts parts;
  parts.Drive = os::ExtractFileDrive(fileName);
  std::string path = os::ExtractFilePath(fileName);
  parts.Folder = path.size() > parts.Drive.size() ? path.substr(parts.Drive.size()) : std::string();
  std::string name = os::ExtractFileName(fileName);
  parts.Extension = os::ExtractFileExt(name);
  parts.BaseName = name.substr(0, name.size() - parts.Extension.size());
  size_t last = parts.BaseName.find_last_not_of("0123456789");
  if (last != std::string::npos && last + 1 < parts.BaseName.size() && parts.BaseName[last] == '-')
    parts.BaseName.erase(last);
  return parts;
}

std::string SegmentName(const TSegmentNameParts& parts, int k) {
  std::string prefix = parts.Drive + parts.Folder + parts.BaseName;
  if (k <= 1) return prefix + parts.Extension;
  char number[16];
  std::snprintf(number, sizeof number, ".%03d", k - 1);
  return prefix + number;
}

}  // namespace archive
