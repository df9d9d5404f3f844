/*
 * Has the system delete a file at next restart, as a delayed move to nowhere.
 */
#include "os/fs.h"
#include "os/win32/wide.h"

namespace os {

bool DeleteFileAtRestart(const std::string& path) {
  return MoveFileExW(win32::Wide(path).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
}

}  // namespace os
