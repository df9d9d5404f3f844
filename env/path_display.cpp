#include "env/path_display.h"

#include "os/path.h"

namespace env {

namespace {
const std::string kMarker = "...\\";        // what a cut leaves in place of a folder
const std::string kRootMarker = "\\...\\";  // the same after a leading backslash
}  // namespace

void CutFirstFolder(std::string& folder) {
  if (folder == "\\") {
    folder.clear();
    return;
  }
  const bool leadingBackslash = !folder.empty() && folder[0] == '\\';
  size_t start = leadingBackslash ? 1 : 0;
  // The marker of an earlier cut is not a folder of the path.
  if (folder.compare(start, kMarker.size(), kMarker) == 0) start += kMarker.size();
  const size_t backslash = folder.find('\\', start);
  std::string cut;
  if (backslash != std::string::npos) {
    cut.append(leadingBackslash ? kRootMarker : kMarker);
    cut.append(folder, backslash + 1, std::string::npos);
  } else if (leadingBackslash) {
    cut.push_back('\\');
  }
  folder.swap(cut);
}

std::string ShortenPath(const std::string& path, const TextWidth& measure, int maxWidth) {
  std::string result = path;
  std::string folder = os::ExtractFilePath(path);
  const std::string name = os::ExtractFileName(path);
  std::string drive;
  if (folder.size() >= 2 && folder[1] == ':') {
    drive = folder.substr(0, 2);
    folder.erase(0, 2);
  }
  // Every step removes a folder or the drive, so the loop ends at the bare name.
  while ((!folder.empty() || !drive.empty()) && measure(result) > maxWidth) {
    if (folder == kRootMarker) {
      drive.clear();
      folder = kMarker;
    } else if (folder.empty()) {
      drive.clear();
    } else {
      CutFirstFolder(folder);
    }
    result = drive + folder + name;
  }
  return result;
}

}  // namespace env
