// An entry of the folder being packed, looked at without following it: what it is and,
// for a symbolic link (junction, reparse point), where it finally leads.
#pragma once
#include <string>

#include "os/folder.h"

namespace quorpack {

enum class SourceKind {
  Missing,  // nothing there (gone since it was listed), or it cannot be looked at
  File,     // a regular file
  Folder,
  Link,   // a symbolic link, junction or other reparse point
  Other,  // a device, a FIFO, a socket
};

struct SourceEntry {
  SourceKind Kind = SourceKind::Missing;
  os::FileIdentity Identity;  // of the entry; of its final target for a link that resolves
  // A link only: the full path (backslashes) of its final target, every link on the way
  // resolved, and what that is (Missing: a broken link or a loop).
  std::string Target;
  SourceKind TargetKind = SourceKind::Missing;
};

SourceEntry InspectSourceEntry(const std::string& path);
// The full path of Path with every link on the way resolved (backslashes, no trailing
// one); empty when it cannot be resolved.
std::string ResolvedSourcePath(const std::string& path);

}  // namespace quorpack
