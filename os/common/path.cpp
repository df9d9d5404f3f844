/*
 * String helpers for backslash paths. They split off the folder, name, extension and drive (a
 * drive letter or a \\server\share prefix), break a path into components and spot components made
 * of dots and blanks only. Both '\' and ':' end the folder part.
 */
#include "os/path.h"

namespace os {

namespace {
size_t LastDelimiter(const std::string& path, const char* delimiters) {
  size_t pos = path.find_last_of(delimiters);
  return pos;
}
}  // namespace

std::string AddBackslash(const std::string& path) {
  // An empty path stays empty rather than becoming a root.
  if (path.empty() || path.back() == '\\') return path;
  return path + '\\';
}

std::string ExtractFilePath(const std::string& path) {
  size_t pos = LastDelimiter(path, "\\:");
  // The delimiter is kept: C:\a\b.txt gives C:\a\, and C:x gives C:.
  return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

std::string ExtractFileName(const std::string& path) {
  size_t pos = LastDelimiter(path, "\\:");
  return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string ExtractFileDrive(const std::string& path) {
  // C:\x gives C:.
  if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    // \\server\share: up to the backslash that ends the share name.
    size_t server = path.find('\\', 2);
    if (server == std::string::npos) return path;
    size_t share = path.find('\\', server + 1);
    // \\srv\share\x gives \\srv\share; without a backslash after the share, the whole path is
    // returned.
    return share == std::string::npos ? path : path.substr(0, share);
  }
  return std::string();
}

std::string ShareRoot(const std::string& path) {
  const std::string drive = ExtractFileDrive(path);
  // Only a UNC drive qualifies.
  if (drive.size() < 3 || drive[0] != '\\') return std::string();
  const size_t server = drive.find('\\', 2);
  if (server == std::string::npos || server == 2 || server + 1 >= drive.size()) return std::string();
  return drive;
}

std::string ExtractFileExt(const std::string& path) {
  size_t pos = LastDelimiter(path, ".\\:");
  // The dot must follow the last separator: a.b\c has no extension, while a\b.txt gives .txt.
  if (pos == std::string::npos || path[pos] != '.') return std::string();
  return path.substr(pos);
}

bool IsDotsAndBlanksOnly(const std::string& component) {
  // Matches ".", "..", "..." and ". ." but not an empty component.
  return !component.empty() && component.find_first_not_of(". ") == std::string::npos;
}

std::vector<std::string> PathComponents(const std::string& path, const char* separators) {
  std::vector<std::string> components;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find_first_of(separators, start);
    if (end == std::string::npos) end = path.size();
    // Doubled separators produce no empty components.
    if (end > start) components.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

bool AnyComponentClimbs(const std::string& path, const char* separators) {
  for (const std::string& component : PathComponents(path, separators))
    if (IsDotsAndBlanksOnly(component)) return true;
  return false;
}

std::vector<std::string> PathLevels(const std::string& path) {
  if (path.empty()) return {};
  const std::string drive = ExtractFileDrive(path);
  // The first level is the drive with a backslash: C:\a\b gives C:\, a and b. A path without a
  // drive starts with \.
  std::vector<std::string> levels{drive + "\\"};
  for (std::string& name : PathComponents(path.substr(drive.size()))) levels.push_back(std::move(name));
  return levels;
}

}  // namespace os
