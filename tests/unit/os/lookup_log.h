// Every look-up by name (os::SetLookupObserver) made while a LookupLog lives.
#pragma once
#include <string>
#include <vector>

#include "os/fs.h"

namespace testing_support {

class LookupLog {
 public:
  LookupLog() {
    os::SetLookupObserver([this](const std::string& path) { paths_.push_back(path); });
  }
  ~LookupLog() { os::SetLookupObserver(nullptr); }
  LookupLog(const LookupLog&) = delete;
  LookupLog& operator=(const LookupLog&) = delete;

  const std::vector<std::string>& Paths() const { return paths_; }
  void Clear() { paths_.clear(); }
  // The look-ups of a name that starts with Prefix.
  std::vector<std::string> Under(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& path : paths_)
      if (path.rfind(prefix, 0) == 0) found.push_back(path);
    return found;
  }

 private:
  std::vector<std::string> paths_;
};

}  // namespace testing_support
