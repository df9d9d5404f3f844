#include "os/folder.h"

#include "os/fs.h"
#include "os/path.h"

namespace os {

bool Folder::OpenPath(const std::string& path, Links links) {
  const std::vector<std::string> levels = PathLevels(ExpandFileName(path));
  if (levels.empty() || !OpenRoot(levels[0])) return false;
  for (size_t i = 1; i < levels.size(); ++i)
    if (!Enter(levels[i], links)) {
      Release();
      return false;
    }
  return true;
}

}  // namespace os
