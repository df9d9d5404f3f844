/*
 * Folder's move operations and its path walk. A move leaves the source with no handles. OpenPath
 * opens the root and then enters every further level in order.
 */
#include "os/folder.h"

#include <utility>

#include "os/fs.h"
#include "os/path.h"

namespace os {

Folder::~Folder() { Release(); }

Folder::Folder(Folder&& other) noexcept : path_(std::move(other.path_)), handles_(std::exchange(other.handles_, {})) {}

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    // This folder's own handles are released before they are overwritten.
    Release();
    path_ = std::move(other.path_);
    handles_ = std::exchange(other.handles_, {});
  }
  return *this;
}

bool Folder::OpenPath(const std::string& path, Links links) {
  const std::vector<std::string> levels = PathLevels(ExpandFileName(path));
  if (levels.empty() || !OpenRoot(levels[0])) return false;
  for (size_t i = 1; i < levels.size(); ++i)
    if (!Enter(levels[i], links)) {
      // A level that fails releases the whole walk, so the Folder is not left partway down the
      // path.
      Release();
      return false;
    }
  return true;
}

}  // namespace os
