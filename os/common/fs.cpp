#include "os/fs.h"

namespace os {

bool FileExists(const std::string& path) {
  const uint32_t attributes = GetAttributes(path);
  return attributes != kInvalidAttributes && !(attributes & faDirectory);
}

bool DirectoryExists(const std::string& path) {
  const uint32_t attributes = GetAttributes(path);
  return attributes != kInvalidAttributes && (attributes & faDirectory);
}

bool EntryExists(const std::string& path) { return GetAttributes(path) != kInvalidAttributes; }

}  // namespace os
