/*
 * Converts names between the program's form (code page 1252, backslashes) and the system's form
 * (UTF-8, slashes). It also builds Windows attribute bits from a stat result and the entry's name,
 * and converts Windows file times (100-ns ticks since 1601) to and from timespec. The fs functions
 * call NativePath before each system call and ProgramPath on the names that come back.
 */
#include "os/posix/native.h"

#include <algorithm>

#include "os/fs.h"
#include "os/text.h"

namespace os::posix {

namespace {
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
}  // namespace

std::string NativePath(const std::string& path) {
  std::string slashed = path;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  return Utf8FromCp1252(slashed);
}

std::string ProgramPath(const std::string& native) {
  std::string path = Cp1252FromUtf8(native);
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

uint32_t AttributesOf(const struct stat& st, const std::string& nativePath) {
  uint32_t attributes = S_ISDIR(st.st_mode) ? faDirectory : faArchive;
  if (IsReadOnlyMode(st.st_mode)) attributes |= faReadOnly;
  std::string name = nativePath;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  name = name.substr(name.rfind('/') + 1);  // npos + 1 == 0
  // A leading dot hides the entry, except for "." and "..": "/home/u/.cfg/" trims to ".cfg", which
  // is hidden.
  if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= faHidden;
  return attributes;
}

int64_t FileTimeFromTimespec(const struct timespec& ts) {
  // Example: tv_sec 0 with tv_nsec 500 gives 11644473600 * 10000000 + 5; nanoseconds below 100 are
  // truncated away.
  return (static_cast<int64_t>(ts.tv_sec) + kSecondsFrom1601To1970) * kTicksPerSecond + ts.tv_nsec / 100;
}

struct timespec TimespecFromFileTime(int64_t fileTimeUtc) {
  // Division truncates toward zero, so -1 tick gives seconds 0 and rest -1. The floor step below
  // turns that into seconds -1 and rest 9999999, which keeps tv_nsec within 0..999999900.
  int64_t seconds = fileTimeUtc / kTicksPerSecond;
  int64_t rest = fileTimeUtc % kTicksPerSecond;
  if (rest < 0) {  // floor, for times before 1601
    rest += kTicksPerSecond;
    --seconds;
  }
  struct timespec ts {};
  ts.tv_sec = static_cast<time_t>(seconds - kSecondsFrom1601To1970);
  ts.tv_nsec = static_cast<long>(rest * 100);
  return ts;
}

}  // namespace os::posix
