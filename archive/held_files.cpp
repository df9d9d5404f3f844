/*
 * Keeps archive files open under case-folded names. Hold, or Open with Keep, adds a file to the
 * held list. Otherwise Open leaves the file it opened as the single pending probe, which the next
 * Open of that name reuses.
 */
#include "archive/held_files.h"

#include "os/fs.h"

namespace archive {

void HeldFiles::Hold(const std::string& name, os::File file) {
  active_ = true;
  const std::string key = os::CaseFoldedName(name);
  // A repeated name replaces the held handle, so each name is held once.
  for (auto& [heldName, heldFile] : held_)
    if (heldName == key) {
      heldFile = std::move(file);
      return;
    }
  held_.emplace_back(key, std::move(file));
}

const os::File* HeldFiles::Find(const std::string& name) const {
  const std::string key = os::CaseFoldedName(name);
  for (const auto& [heldName, heldFile] : held_)
    if (heldName == key) return &heldFile;
  return nullptr;
}

bool HeldFiles::Open(const std::string& name, bool keep, os::File& file) {
  if (const os::File* held = Find(name)) {
    file = held->Duplicate();
    return true;
  }
  const std::string key = os::CaseFoldedName(name);
  // A pending file of another name, or a closed one, is replaced by the new open.
  if (pending_.first != key || !pending_.second.IsOpen()) {
    os::File opened;
    if (!opened.Open(name, os::Access::Read, os::Share::DenyWrite, os::Disposition::OpenExisting)) return false;
    pending_ = {key, std::move(opened)};
  }
  file = pending_.second.Duplicate();
  // Keep moves the pending file into the held list and empties pending.
  if (keep) held_.push_back(std::exchange(pending_, {}));
  return true;
}

}  // namespace archive
