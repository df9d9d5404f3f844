#include "archive/pending_file.h"

#include "archive/messages.h"
#include "os/fs.h"
#include "os/random.h"
#include "os/system.h"

namespace archive {

PendingFile::~PendingFile() {
  if (name_.empty()) return;
  file_ = os::File();                          // closed before it is deleted
  folder_.SetAttributes(name_, os::faNormal);  // the entry's own may say read-only
  folder_.Delete(name_);
}

bool PendingFile::Create(const std::string& target) {
  target_ = target;
  // Drawn from the system's random source: a name nobody can plant ahead.
  for (uint32_t i = 1; i <= kTempNameAttempts; ++i) {
    const std::string name = FormatText("~Quor-%x.tmp", {static_cast<int64_t>(os::Random64())});
    if (folder_.CreateNew(name, file_, target)) {
      name_ = name;
      return true;
    }
    if (os::LastError() != os::kErrorFileExists && os::LastError() != os::kErrorAlreadyExists) break;
  }
  return false;
}

void PendingFile::Reopen() {
  // Our own name in the folder held since it was created, opened relative to it.
  if (!folder_.OpenReadWrite(name_, file_, target_)) os::RaiseLastOsError(target_);
}

bool PendingFile::RenameOver(const std::string& name) {
  file_ = os::File();
  if (!folder_.Replace(name_, name)) return false;
  Renamed();
  return true;
}

}  // namespace archive
