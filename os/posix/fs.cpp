// Files and folders by name on POSIX (see os/fs.h for what the attributes map to).
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "os/fs.h"
#include "os/path.h"
#include "os/posix/native.h"
#include "os/system.h"

namespace os {

namespace {

// stat, or lstat for a link that leads nowhere (it still is an entry of that name).
bool StatEntry(const std::string& native, struct stat& st) {
  // A dangling symbolic link fails stat with ENOENT, but lstat succeeds on the link itself, so the
  // entry still has attributes and a time. errno is saved first because lstat overwrites it, and
  // the error reported is the one from stat.
  if (stat(native.c_str(), &st) == 0) return true;
  const int err = errno;
  if (lstat(native.c_str(), &st) == 0) return true;
  posix::SetLastErrorFromErrno(err, native);
  return false;
}

// Zero is success; otherwise LastError comes from errno, with EEXIST becoming ExistsCode. Callers
// that already know a call failed pass -1, so the errno of that earlier call is read.
bool Succeeded(int result, const std::string& native, uint32_t existsCode = kErrorAlreadyExists) {
  if (result == 0) return true;
  posix::SetLastErrorFromErrno(errno, native, existsCode);
  return false;
}

}  // namespace

uint32_t GetAttributes(const std::string& path) {
  const std::string native = posix::NativePath(path);
  struct stat st {};
  return StatEntry(native, st) ? posix::AttributesOf(st, native) : kInvalidAttributes;
}

bool SetAttributes(const std::string& path, uint32_t attributes) {
  const std::string native = posix::NativePath(path);
  struct stat st {};
  if (!StatEntry(native, st)) return false;
  const mode_t mode = posix::ModeWithAttributes(st.st_mode, attributes);
  // Only permission bits are compared, so nothing is written when the mode already matches.
  // Example: clearing read-only on a 0644 file returns true without calling chmod.
  if (mode == (st.st_mode & 07777)) return true;
  return Succeeded(chmod(native.c_str(), mode), native);
}

bool CreateDir(const std::string& path) {
  const std::string native = posix::NativePath(path);
  return Succeeded(mkdir(native.c_str(), 0777), native);
}

bool DeleteFile(const std::string& path) {
  const std::string native = posix::NativePath(path);
  struct stat st {};
  // lstat judges a symbolic link itself and not its target, so a link, even a dangling one, is
  // unlinked rather than refused as a folder.
  if (lstat(native.c_str(), &st) != 0) return Succeeded(-1, native);
  if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && posix::IsReadOnlyMode(st.st_mode))) {
    SetLastError(kErrorAccessDenied);  // as Windows: folders and read-only files stay
    return false;
  }
  return Succeeded(unlink(native.c_str()), native);
}

bool RemoveDir(const std::string& path) {
  const std::string native = posix::NativePath(path);
  if (rmdir(native.c_str()) == 0) return true;
  // rmdir may report a non-empty folder as EEXIST or ENOTEMPTY. Folding EEXIST into ENOTEMPTY
  // yields kErrorDirNotEmpty instead of the already-exists code.
  const int err = errno == EEXIST ? ENOTEMPTY : errno;
  posix::SetLastErrorFromErrno(err, native);
  return false;
}

bool RenameFile(const std::string& oldName, const std::string& newName) {
  const std::string from = posix::NativePath(oldName), to = posix::NativePath(newName);
  // Never replaces NewName, as Windows' MoveFile.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // EINVAL or ENOSYS means the kernel or file system lacks RENAME_NOREPLACE. Any other errno,
  // EEXIST for a taken NewName included, is the real failure.
  if (errno != EINVAL && errno != ENOSYS) return Succeeded(-1, from);
  // A file system without the no-replace rename: test first (not atomic).
  struct stat st {};
  // Any entry of that name, a dangling link included, blocks the rename. A name created between
  // this test and rename would still be replaced.
  if (lstat(to.c_str(), &st) == 0) {
    SetLastError(kErrorAlreadyExists);
    return false;
  }
  return Succeeded(rename(from.c_str(), to.c_str()), from);
}

bool GetLastWriteTime(const std::string& path, int64_t& fileTimeUtc) {
  const std::string native = posix::NativePath(path);
  struct stat st {};
  if (!StatEntry(native, st)) return false;
  fileTimeUtc = posix::FileTimeFromTimespec(st.st_mtim);
  return true;
}

std::string TempFolder() {
  const char* env = getenv("TMPDIR");
  // An empty TMPDIR counts as unset. P_tmpdir is the C library's default folder, and /tmp is tried
  // last; if neither is a folder, the result is empty.
  std::string native = env && *env ? env : P_tmpdir;
  struct stat st {};
  if (stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    native = "/tmp";
    if (stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::string();
  }
  return AddBackslash(posix::ProgramPath(native));
}

std::string CurrentDir() {
  // getcwd with a null buffer and size 0 allocates a buffer of the needed size, which free must
  // release; the unique_ptr does so on every return.
  std::unique_ptr<char, decltype(&free)> cwd(getcwd(nullptr, 0), &free);
  if (!cwd) {
    posix::SetLastErrorFromErrno(errno);
    return std::string();
  }
  return posix::ProgramPath(cwd.get());
}

// Names are returned unchanged; no case folding is done.
std::string CaseFoldedName(const std::string& path) { return path; }

std::string ExpandFileName(const std::string& path) {
  if (path.empty()) return std::string();
  std::string full = posix::ProgramPath(posix::NativePath(path));  // slashes -> backslashes
  // A name that does not start with a backslash is relative and is placed under the current
  // folder.
  if (full[0] != '\\') full = AddBackslash(CurrentDir()) + full;
  std::vector<std::string> parts;
  size_t start = 0;
  // The <= takes the part after the last backslash too. Empty parts and "." are dropped, and ".."
  // drops the previous part but never climbs above the root. Example: "\a\b\..\.\c\" gives parts a
  // and c, so the result is "\a\c\".
  while (start <= full.size()) {
    size_t end = full.find('\\', start);
    if (end == std::string::npos) end = full.size();
    const std::string part = full.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string result;
  for (const std::string& part : parts) result += '\\' + part;
  // The root alone gives "\", and a trailing separator in the input is kept.
  if (result.empty() || full.back() == '\\') result += '\\';
  return result;
}

bool IsRemovableDrive(const std::string&) { return false; }

int64_t FreeSpace(const std::string& path) {
  // statvfs fails on a missing path, so the space is measured on the folder that
  // NearestExistingFolder returns.
  const std::string folder = NearestExistingFolder(path);
  struct statvfs vfs {};
  if (statvfs(posix::NativePath(folder).c_str(), &vfs) != 0) {
    posix::SetLastErrorFromErrno(errno);
    return -1;
  }
  // f_bavail counts the blocks available to unprivileged users, in units of f_frsize: 1000 blocks
  // of 4096 bytes give 4096000.
  return static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
}

// The argument is ignored; the result is the size of the file system holding the current folder.
int64_t DriveSize(const std::string&) {
  struct statvfs vfs {};
  if (statvfs(".", &vfs) != 0) {
    posix::SetLastErrorFromErrno(errno);
    return -1;
  }
  return static_cast<int64_t>(vfs.f_blocks) * static_cast<int64_t>(vfs.f_frsize);
}

}  // namespace os
