// The archive files a reader holds for its whole life, so that a file is opened by name
// only once: every later open of the same name reads through a duplicate of that first
// handle (writes and deletion by others denied while it is held), and whatever is
// renamed over the name meanwhile is never read. A probe (a segment's header looked at
// before it is read) stays pending: it is held only when the next stream opened is of
// the same name, so a wrong file looked at once is not kept in place of the right one.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "os/file.h"

namespace archive {

class HeldFiles {
 public:
  // Whether files are held at all: once Hold was called.
  bool Active() const { return active_; }
  // Keeps File, open for reading, as the file Name names.
  void Hold(const std::string& name, os::File file);
  // A handle of Name's file, read from its start by the caller: a duplicate of the held
  // (or pending) one, else Name opened now and held (Keep) or pending (a probe). False
  // with the system's error code in os::LastError() when the name cannot be opened.
  bool Open(const std::string& name, bool keep, os::File& file);
  bool IsHeld(const std::string& name) const { return Find(name) != nullptr; }

 private:
  const os::File* Find(const std::string& name) const;

  bool active_ = false;
  std::vector<std::pair<std::string, os::File>> held_;  // by case-folded name
  std::pair<std::string, os::File> pending_;
};

}  // namespace archive
