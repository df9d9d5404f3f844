// Folders held by a descriptor: every level is entered with openat(O_NOFOLLOW) where
// links are refused, and names are created, looked at, renamed and deleted relative to
// the descriptor, so no link already on the way or at the name is ever followed.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/folder.h"
#include "os/path.h"
#include "os/posix/native.h"
#include "os/system.h"

namespace os {

namespace {

// The system's form of a one-level name; false (123) for anything else.
bool LevelName(const std::string& name, std::string& native) {
  // Any separator is refused, as well as "." and "..", so each call stays inside the held folder;
  // through openat, "a/b" would otherwise reach a deeper level.
  if (name.empty() || name == "." || name == ".." || name.find_first_of("\\/") != std::string::npos) {
    SetLastError(kErrorInvalidName);
    return false;
  }
  native = posix::NativePath(name);
  return true;
}

// Always false, so callers can return it directly; ExistsCode picks the error that EEXIST becomes.
bool Fail(int err, uint32_t existsCode = kErrorAlreadyExists) {
  posix::SetLastErrorFromErrno(err, std::string(), existsCode);
  return false;
}

}  // namespace

// Stat follows links, so this is the identity of the target, as a device and inode pair.
bool GetFileIdentity(const std::string& path, FileIdentity& identity) {
  struct stat st {};
  if (stat(posix::NativePath(path).c_str(), &st) != 0) return Fail(errno);
  identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return true;
}

// Names differ by case here, so two names are the same only byte for byte.
bool SameName(const std::string& a, const std::string& b) { return a == b; }

void Folder::Release() {
  for (intptr_t fd : handles_) ::close(static_cast<int>(fd));
  handles_.clear();
  path_.clear();
}

bool Folder::IsOpen() const { return !handles_.empty(); }

// The root itself is opened with links followed; only the levels entered below it are checked.
// O_PATH names the folder without needing read permission on it. Path_ ends in a backslash so that
// Enter can append names.
bool Folder::OpenRoot(const std::string& root) {
  Release();
  const std::string native = posix::NativePath(root);
  const int fd = ::open(native.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    posix::SetLastErrorFromErrno(errno, native);
    return false;
  }
  handles_.push_back(fd);
  path_ = AddBackslash(root);
  return true;
}

// Creates the level when it is missing, then moves the held descriptor down into it. A folder made
// by this call cannot be a link, so Refuse applies whatever the caller asked. When mkdirat fails
// with EEXIST, the existing entry may be a link, and the caller's choice decides whether it is
// followed.
bool Folder::Enter(const std::string& name, Links links) {
  std::string native;
  if (!IsOpen()) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  if (!LevelName(name, native)) return false;
  const int dir = static_cast<int>(handles_.front());
  if (mkdirat(dir, native.c_str(), 0777) == 0)
    links = Links::Refuse;  // made here: no link
  else if (errno != EEXIST)
    return Fail(errno);
  int flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  if (links == Links::Refuse) flags |= O_NOFOLLOW;
  const int fd = openat(dir, native.c_str(), flags);
  // The open failed, so the name is looked at without following it. A link under Refuse gives the
  // symlink error. Any other existing entry (a file, or a link to something that is not a folder)
  // gives the directory error. The open's own errno is reported only when nothing is there.
  if (fd < 0) {
    const int err = errno;
    struct stat st {};
    if (fstatat(dir, native.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      SetLastError(S_ISLNK(st.st_mode) && links == Links::Refuse ? kErrorStoppedOnSymlink : kErrorDirectory);
      return false;
    }
    return Fail(err);
  }
  ::close(static_cast<int>(handles_.front()));
  handles_.front() = fd;
  path_ += name + "\\";
  return true;
}

// Links are not followed, so a link reports Other rather than its target. Identity is filled only
// for a regular file. A closed folder or an invalid name also gives Other.
EntryKind Folder::Kind(const std::string& name, FileIdentity* identity) const {
  std::string native;
  struct stat st {};
  if (!IsOpen() || !LevelName(name, native)) return EntryKind::Other;
  if (fstatat(static_cast<int>(handles_.front()), native.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    const int err = errno;
    // A name missing from a held folder: the folder itself is there.
    if (err == ENOENT)
      SetLastError(kErrorFileNotFound);
    else
      Fail(err);
    return err == ENOENT ? EntryKind::None : EntryKind::Other;
  }
  if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
  if (!S_ISREG(st.st_mode)) return EntryKind::Other;
  if (identity) *identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return EntryKind::File;
}

// O_EXCL with O_NOFOLLOW fails on any existing entry, a dangling link included, with the
// file-exists code. The File adopts the descriptor and reports its errors under ShownPath.
bool Folder::CreateNew(const std::string& name, File& file, const std::string& shownPath) const {
  std::string native;
  if (!IsOpen() || !LevelName(name, native)) return false;
  int fd;
  do
    fd = openat(static_cast<int>(handles_.front()), native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return Fail(errno, kErrorFileExists);
  file.Adopt(fd, shownPath);
  return true;
}

// The name shown in errors is the held path followed by Name.
bool Folder::OpenRead(const std::string& name, File& file) const {
  return OpenExisting(name, false, file, path_ + name);
}

bool Folder::OpenReadWrite(const std::string& name, File& file, const std::string& shownPath) const {
  return OpenExisting(name, true, file, shownPath);
}

// The non-blocking open cannot hang on a FIFO. Anything that is not a regular file is then refused
// with access denied. F_SETFL 0 clears O_NONBLOCK before the descriptor is handed over.
bool Folder::OpenExisting(const std::string& name, bool write, File& file, const std::string& shownPath) const {
  std::string native;
  if (!IsOpen() || !LevelName(name, native)) return false;
  // Non-blocking, so that a FIFO put in the file's place cannot hold the open.
  int fd;
  do
    fd = openat(static_cast<int>(handles_.front()), native.c_str(),
                (write ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return Fail(errno);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, 0) != 0) {
    ::close(fd);
    SetLastError(kErrorAccessDenied);
    return false;
  }
  file.Adopt(fd, shownPath);
  return true;
}

// The no-replace rename is tried first. If it fails for any reason, the target is inspected: a
// folder or a read-only file is refused. Otherwise a plain renameat overwrites the target, or
// reports its own errno, for example when the source is missing.
bool Folder::Replace(const std::string& from, const std::string& to) const {
  std::string nativeFrom, nativeTo;
  if (!IsOpen() || !LevelName(from, nativeFrom) || !LevelName(to, nativeTo)) return false;
  const int dir = static_cast<int>(handles_.front());
  // A free name takes the file at once; an existing one is looked at first.
  if (renameat2(dir, nativeFrom.c_str(), dir, nativeTo.c_str(), RENAME_NOREPLACE) == 0) return true;
  struct stat st {};
  // As on Windows: a read-only file or a folder is not replaced.
  if (fstatat(dir, nativeTo.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && posix::IsReadOnlyMode(st.st_mode)))) {
    SetLastError(kErrorAccessDenied);
    return false;
  }
  if (renameat(dir, nativeFrom.c_str(), dir, nativeTo.c_str()) != 0) return Fail(errno);
  return true;
}

// The source must be a regular file, not a link. The target is never overwritten: an existing one
// fails with the file-exists code.
bool Folder::Rename(const std::string& from, const std::string& to) const {
  std::string nativeFrom, nativeTo;
  if (!IsOpen() || !LevelName(from, nativeFrom) || !LevelName(to, nativeTo)) return false;
  const int dir = static_cast<int>(handles_.front());
  struct stat st {};
  if (fstatat(dir, nativeFrom.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Fail(errno);
  if (!S_ISREG(st.st_mode)) {
    SetLastError(S_ISLNK(st.st_mode) ? kErrorStoppedOnSymlink : kErrorAccessDenied);
    return false;
  }
  if (renameat2(dir, nativeFrom.c_str(), dir, nativeTo.c_str(), RENAME_NOREPLACE) != 0)
    return Fail(errno, kErrorFileExists);
  return true;
}

// Close raises when closing a written file fails, and the rename is then never attempted.
bool Folder::CloseAndRename(File& file, const std::string& from, const std::string& to) const {
  file.Close();
  return Rename(from, to);
}

// Flushing the folder itself makes its entry changes, such as creations and renames, durable.
bool Folder::Flush() const {
  if (!IsOpen()) return false;
  // The held descriptor only names the folder (O_PATH): the folder itself is opened to
  // be flushed.
  const int fd = openat(static_cast<int>(handles_.front()), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Fail(errno);
  int result;
  do result = fsync(fd);
  while (result != 0 && errno == EINTR);
  // Errno is kept before close, since close may change it.
  const int error = errno;
  ::close(fd);
  return result == 0 || Fail(error);
}

// Syncfs flushes the whole file system that holds the folder.
bool Folder::FlushVolume() const {
  if (!IsOpen()) return false;
  const int fd = openat(static_cast<int>(handles_.front()), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Fail(errno);
  const int result = syncfs(fd);
  const int error = errno;
  ::close(fd);
  return result == 0 || Fail(error);
}

bool Folder::CanFlushVolume() const { return IsOpen(); }

// As in CloseAndRename, a failing Close raises before Replace runs.
bool Folder::CloseAndReplace(File& file, const std::string& from, const std::string& to) const {
  file.Close();
  return Replace(from, to);
}

// Folders and read-only files are refused, as on Windows. A link is removed as a name, and its
// target is never touched.
bool Folder::Delete(const std::string& name) const {
  std::string native;
  if (!IsOpen() || !LevelName(name, native)) return false;
  const int dir = static_cast<int>(handles_.front());
  struct stat st {};
  if (fstatat(dir, native.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Fail(errno);
  if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && posix::IsReadOnlyMode(st.st_mode))) {
    SetLastError(kErrorAccessDenied);
    return false;
  }
  if (unlinkat(dir, native.c_str(), 0) != 0) return Fail(errno);
  return true;
}

// Attributes are those of the name itself, never of a link's target. The name is passed on so that
// a leading "." can give faHidden.
uint32_t Folder::GetAttributes(const std::string& name) const {
  std::string native;
  if (!IsOpen() || !LevelName(name, native)) return kInvalidAttributes;
  struct stat st {};
  if (fstatat(static_cast<int>(handles_.front()), native.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    Fail(errno);
    return kInvalidAttributes;
  }
  return posix::AttributesOf(st, native);
}

bool Folder::SetAttributes(const std::string& name, uint32_t attributes) const {
  std::string native;
  if (!IsOpen() || !LevelName(name, native)) return false;
  // Through a descriptor of the name itself: a link there is refused, never followed.
  const int fd = openat(static_cast<int>(handles_.front()), native.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Fail(errno);
  struct stat st {};
  // Done stays false on each refusal. The descriptor is closed on every path.
  bool done = false;
  if (fstat(fd, &st) != 0) {
    Fail(errno);
  } else if (S_ISLNK(st.st_mode)) {
    SetLastError(kErrorStoppedOnSymlink);
  } else if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    SetLastError(kErrorAccessDenied);
  } else if (S_ISREG(st.st_mode) && st.st_nlink > 1) {
    SetLastError(kErrorTooManyLinks);  // its mode is its other names' too
  } else {
    // The descriptor's own inode, through /proc: fchmod refuses an O_PATH descriptor.
    const mode_t mode = posix::ModeWithAttributes(st.st_mode, attributes);
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    // An unchanged mode counts as success without a chmod call.
    done = mode == (st.st_mode & 07777) || chmod(proc, mode) == 0 || Fail(errno);
  }
  ::close(fd);
  return done;
}

// Only files and folders are stamped. AT_SYMLINK_NOFOLLOW keeps the time on the name itself.
bool Folder::SetLastWriteTime(const std::string& name, int64_t fileTimeUtc) const {
  std::string native;
  if (!IsOpen() || !LevelName(name, native)) return false;
  const int dir = static_cast<int>(handles_.front());
  struct stat st {};
  if (fstatat(dir, native.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Fail(errno);
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    SetLastError(kErrorAccessDenied);
    return false;
  }
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;  // the last access stays
  times[1] = posix::TimespecFromFileTime(fileTimeUtc);
  if (utimensat(dir, native.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) return Fail(errno);
  return true;
}

}  // namespace os
