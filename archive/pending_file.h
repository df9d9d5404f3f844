// A file written under a temporary name ("~Quor-<hex>.tmp") in its target's folder and
// renamed over the target only when complete; the temporary name is deleted unless it
// has been renamed, so nothing half-written is ever left under a target's name.
#pragma once
#include <string>

#include "os/file.h"
#include "os/folder.h"

namespace archive {

class PendingFile {
 public:
  // Folder must outlive the pending file.
  explicit PendingFile(const os::Folder& folder) : folder_(folder) {}
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Creates a name of its own, never an existing one; the file's errors name Target (the
  // path it is written for). False with LastError when no name could be created.
  bool Create(const std::string& target);
  // Opens the temporary file again for reading and writing after it was closed.
  void Reopen();
  // Renames the temporary file over Name (a name in the folder), replacing a file there.
  bool RenameOver(const std::string& name);

  os::File& File() { return file_; }
  const std::string& Name() const { return name_; }
  void Renamed() { name_.clear(); }

 private:
  static constexpr uint32_t kTempNameAttempts = 1000;
  const os::Folder& folder_;
  os::File file_;
  std::string name_;
  std::string target_;
};

}  // namespace archive
