/*
 * Existence tests by attributes, each first reporting the path to an optional process-wide
 * observer, plus a walk up to the nearest existing folder.
 */
#include "os/fs.h"

#include <utility>

#include "os/path.h"

namespace os {

namespace {
// A function-local static is constructed on first use, whatever the order of static
// initialisation.
LookupObserver& Observer() {
  static LookupObserver observer;
  return observer;
}
}  // namespace

void SetLookupObserver(LookupObserver observer) { Observer() = std::move(observer); }

void NotifyLookup(const std::string& path) {
  // An empty observer is skipped.
  if (Observer()) Observer()(path);
}

bool FileExists(const std::string& path) {
  NotifyLookup(path);
  const uint32_t attributes = GetAttributes(path);
  return attributes != kInvalidAttributes && !(attributes & faDirectory);
}

bool DirectoryExists(const std::string& path) {
  NotifyLookup(path);
  const uint32_t attributes = GetAttributes(path);
  return attributes != kInvalidAttributes && (attributes & faDirectory);
}

std::string NearestExistingFolder(const std::string& path) {
  std::string folder = ExpandFileName(path);
  while (!DirectoryExists(folder)) {
    const std::string parent =
        ExtractFilePath(folder.size() > 1 && folder.back() == '\\' ? folder.substr(0, folder.size() - 1) : folder);
    // Stops when no parent is left, or when the parent equals the folder itself, as
    // ExtractFilePath("C:") does.
    if (parent.empty() || parent == folder) break;
    folder = parent;
  }
  return folder;
}

bool EntryExists(const std::string& path) {
  NotifyLookup(path);
  return GetAttributes(path) != kInvalidAttributes;
}

}  // namespace os
