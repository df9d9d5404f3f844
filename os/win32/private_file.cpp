// A private file on Windows: a new file takes the permissions its folder passes on, which
// for the user's temporary folder are the user's, the system's and administrators' only;
// while it is open it is shared with nobody, so no other process opens, renames or
// deletes it.
#include "os/file.h"

namespace os {

bool File::CreatePrivate(const std::string& path) {
  return Open(path, Access::ReadWrite, Share::None, Disposition::CreateNew);
}

}  // namespace os
