// Internal to os/posix: the boundary between the program's names (code page 1252,
// backslashes) and the system's (UTF-8, slashes), and errno in Windows numbering.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "os/fs.h"
#include "os/system.h"

namespace os::posix {

std::string NativePath(const std::string& path);     // 1252 + backslashes -> UTF-8 + slashes
std::string ProgramPath(const std::string& native);  // the reverse

// Sets LastError from errno after a failed call on NativePath. ENOENT becomes 3 when the
// folder of the path is missing and 2 otherwise (as Windows tells them apart); EEXIST
// becomes ExistsCode. Returns the code set.
uint32_t SetLastErrorFromErrno(int err, const std::string& nativePath = std::string(),
                               uint32_t existsCode = kErrorAlreadyExists);

// Windows attribute bits of an entry from its status and its name (see os/fs.h).
uint32_t AttributesOf(const struct stat& st, const std::string& nativePath);
// All write bits clear: the Windows read-only attribute.
inline bool IsReadOnlyMode(mode_t mode) { return (mode & 0222) == 0; }
// The permission bits after SetAttributes: read-only clears every write bit, no read-only
// gives a read-only file back its owner's; nothing else changes.
inline mode_t ModeWithAttributes(mode_t mode, uint32_t attributes) {
  mode &= 07777;
  if (attributes & faReadOnly) return mode & ~static_cast<mode_t>(0222);
  return IsReadOnlyMode(mode) ? mode | S_IWUSR : mode;
}

// UTC file time (100-ns units since 1601) <-> seconds and nanoseconds since 1970.
int64_t FileTimeFromTimespec(const struct timespec& ts);
struct timespec TimespecFromFileTime(int64_t fileTimeUtc);

}  // namespace os::posix
