#include "os/fs.h"
#include "os/system.h"

namespace os {

// No system-wide list of files to delete at start-up; the temporary folder is the system's
// to clear.
bool DeleteFileAtRestart(const std::string&) {
  SetLastError(kErrorInvalidParameter);
  return false;
}

}  // namespace os
