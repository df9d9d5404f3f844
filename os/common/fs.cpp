#include "os/fs.h"

#include <utility>

namespace os {

namespace {
LookupObserver& Observer() {
  static LookupObserver observer;
  return observer;
}
}  // namespace

void SetLookupObserver(LookupObserver observer) { Observer() = std::move(observer); }

void NotifyLookup(const std::string& path) {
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

bool EntryExists(const std::string& path) {
  NotifyLookup(path);
  return GetAttributes(path) != kInvalidAttributes;
}

}  // namespace os
