#include "archive/pending_file.h"

#include "archive/messages.h"
#include "os/fs.h"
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
  const uint32_t tick = os::TickCount();
  for (uint32_t i = 1; i <= kTempNameAttempts; ++i) {
    const std::string name = FormatText("~Quor-%x.tmp", {int64_t{static_cast<uint32_t>(tick + i)}});
    if (folder_.CreateNew(name, file_, target)) {
      name_ = name;
      return true;
    }
    if (os::LastError() != os::kErrorFileExists && os::LastError() != os::kErrorAlreadyExists) break;
  }
  return false;
}

void PendingFile::Reopen() {
  // Our own name in a folder held since it was created.
  if (!file_.Open(folder_.Path() + name_, os::Access::ReadWrite, os::Share::DenyWrite, os::Disposition::OpenExisting))
    os::RaiseLastOsError(target_);
}

bool PendingFile::RenameOver(const std::string& name) {
  file_ = os::File();
  if (!folder_.Replace(name_, name)) return false;
  Renamed();
  return true;
}

}  // namespace archive
