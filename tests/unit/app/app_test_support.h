// Helpers of the installer-logic tests: Windows path expansion that behaves the same on
// every platform (the os layer's own expansion knows no drive letters on POSIX), and
// configured folders as an installation without INI values gives them.
#pragma once
#include <string>
#include <vector>

#include "env/config.h"

namespace app_test {

// The absolute form of a Windows path with "C:\CUR" as the current folder: drive and
// network paths stay where they are, "\x" goes to the current drive, anything else below
// the current folder; "." and ".." are resolved and a trailing backslash is kept.
inline std::string ExpandLikeWindows(const std::string& path) {
  std::string root, rest;
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    size_t server = path.find('\\', 2);
    size_t share = server == std::string::npos ? server : path.find('\\', server + 1);
    root = share == std::string::npos ? path : path.substr(0, share);
    rest = share == std::string::npos ? std::string() : path.substr(share);
  } else if (path.size() >= 2 && path[1] == ':') {
    root = path.substr(0, 2);
    rest = path.substr(2);
  } else {
    root = "C:";
    rest = path.empty() || path[0] == '\\' ? path : "\\CUR\\" + path;
  }
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find('\\', start);
    if (end == std::string::npos) end = rest.size();
    std::string part = rest.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string result = root;
  for (const std::string& part : parts) result += "\\" + part;
  if (parts.empty() || (!rest.empty() && rest.back() == '\\')) result += "\\";
  return result;
}

// A configured folder of an installation whose INI file sets nothing.
inline std::string DefaultFolder(env::ConfiguredFolderId folder, const std::string& installFolder) {
  return env::ReadConfiguredFolder(
      folder, installFolder, [](const std::string&, const std::string&, const std::string& value) { return value; });
}

}  // namespace app_test
