// Files on POSIX. Share modes are advisory here: nothing is locked, so a second open of
// an open file succeeds (the installer's sharing rules are a Windows matter and are
// tested there). The read-only attribute (all write bits clear) is honoured as Windows
// honours it: such a file is never opened for writing, not even by root.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <utility>

#include "os/file.h"
#include "os/folder.h"
#include "os/posix/native.h"
#include "os/system.h"

namespace os {

namespace {

constexpr size_t kMaxChunk = 1 << 30;  // one read or write call at most

// Without blocking: opening a FIFO waits for its other end, forever when there is none;
// a FIFO is refused once open, and every other descriptor goes back to blocking.
int OpenNative(const std::string& native, int flags) {
  int fd;
  do fd = ::open(native.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// Opens for CreateAlways/OpenAlways and tells whether the file was created now, so that
// an existing read-only file is refused before it is truncated.
int OpenOrCreate(const std::string& native, int accessFlags, bool& created) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = OpenNative(native, accessFlags | O_CREAT | O_EXCL);
    if (fd >= 0) {
      created = true;
      return fd;
    }
    if (errno != EEXIST) return -1;
    fd = OpenNative(native, accessFlags);
    if (fd >= 0 || errno != ENOENT) {
      created = false;
      return fd;
    }
    // Deleted between the two calls: try again.
  }
  return -1;
}

// Open's descriptor, opened with ExtraFlags added to every open call: -1 with LastError
// set on failure.
int OpenDescriptor(const std::string& path, Access access, Disposition disposition, int extraFlags) {
  const std::string native = posix::NativePath(path);
  const bool writing = access != Access::Read;
  int accessFlags = (access == Access::Read ? O_RDONLY : access == Access::Write ? O_WRONLY : O_RDWR) | extraFlags;
  // Truncating needs a writable descriptor, whatever the caller reads.
  if (disposition == Disposition::CreateAlways && !writing) accessFlags = O_RDWR | extraFlags;

  bool created = false;
  int fd = -1;
  switch (disposition) {
    case Disposition::OpenExisting: fd = OpenNative(native, accessFlags); break;
    case Disposition::CreateNew:
      // Never an existing entry, never through a symbolic link.
      fd = OpenNative(native, accessFlags | O_CREAT | O_EXCL | O_NOFOLLOW);
      created = true;
      break;
    case Disposition::CreateAlways:
    case Disposition::OpenAlways: fd = OpenOrCreate(native, accessFlags, created); break;
  }
  if (fd < 0) {
    posix::SetLastErrorFromErrno(errno, native, kErrorFileExists);
    return -1;
  }

  struct stat st {};
  uint32_t refused = 0;
  if (fstat(fd, &st) != 0)
    refused = posix::SetLastErrorFromErrno(errno, native);
  else if (S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode))
    refused = kErrorAccessDenied;
  else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    refused = posix::SetLastErrorFromErrno(errno, native);
  else if ((writing || disposition == Disposition::CreateAlways) && !created && S_ISREG(st.st_mode) &&
           posix::IsReadOnlyMode(st.st_mode))
    refused = kErrorAccessDenied;
  else if (disposition == Disposition::CreateAlways && !created && S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0)
    refused = posix::SetLastErrorFromErrno(errno, native);
  if (refused != 0) {
    ::close(fd);
    SetLastError(refused);
    return -1;
  }
  return fd;
}

}  // namespace

File::~File() {
  if (handle_ != -1) ::close(static_cast<int>(handle_));
}

File::File(File&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      written_(std::exchange(other.written_, false)),
      path_(std::move(other.path_)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (handle_ != -1) ::close(static_cast<int>(handle_));
    handle_ = std::exchange(other.handle_, -1);
    written_ = std::exchange(other.written_, false);
    path_ = std::move(other.path_);
  }
  return *this;
}

bool File::Open(const std::string& path, Access access, Share, Disposition disposition) {
  Close();
  const int fd = OpenDescriptor(path, access, disposition, 0);
  if (fd < 0) return false;
  handle_ = fd;
  written_ = false;
  path_ = path;
  return true;
}

bool File::OpenNoFollow(const std::string& path, Access access, Share, Disposition disposition) {
  Close();
  const int fd = OpenDescriptor(path, access, disposition, O_NOFOLLOW);
  if (fd < 0) {
    // O_NOFOLLOW: a symbolic link at the name fails with ELOOP instead of being followed.
    if (LastError() == kErrorCantResolveFilename) SetLastError(kErrorStoppedOnSymlink);
    return false;
  }
  handle_ = fd;
  written_ = false;
  path_ = path;
  return true;
}

bool File::OpenOwn(const std::string& path, Access access, Share share, Disposition disposition) {
  if (!OpenNoFollow(path, access, share, disposition)) return false;
  struct stat st {};
  if (fstat(static_cast<int>(handle_), &st) == 0 && st.st_nlink <= 1) return true;
  const uint32_t refused = st.st_nlink > 1 ? kErrorTooManyLinks : posix::SetLastErrorFromErrno(errno);
  ::close(static_cast<int>(std::exchange(handle_, -1)));
  SetLastError(refused);
  return false;
}

bool File::GetIdentity(FileIdentity& identity) const {
  struct stat st {};
  if (fstat(static_cast<int>(handle_), &st) != 0) {
    posix::SetLastErrorFromErrno(errno);
    return false;
  }
  identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return true;
}

File File::Duplicate() const {
  const int fd = fcntl(static_cast<int>(handle_), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    posix::SetLastErrorFromErrno(errno);
    RaiseLastOsError<EOSError>(path_);
  }
  File copy;
  copy.handle_ = fd;
  copy.path_ = path_;
  return copy;
}

void File::Close() {
  if (handle_ == -1) return;
  const int fd = static_cast<int>(std::exchange(handle_, -1));
  const bool written = std::exchange(written_, false);
  // The descriptor is released even when close reports an error (Linux semantics).
  if (::close(fd) != 0 && written) {
    posix::SetLastErrorFromErrno(errno);
    RaiseLastOsError<EWriteError>(path_);
  }
}

void File::Flush() {
  int result;
  do result = ::fsync(static_cast<int>(handle_));
  while (result != 0 && errno == EINTR);
  if (result != 0) {
    posix::SetLastErrorFromErrno(errno);
    RaiseLastOsError<EWriteError>(path_);
  }
}

namespace {
constexpr size_t kFlushesBetweenWaits = 16;
}  // namespace

size_t File::FlushAll(const std::vector<File*>& files, const std::function<void()>& waiting) {
  for (size_t i = 0; i < files.size(); ++i) {
    if (waiting && i % kFlushesBetweenWaits == kFlushesBetweenWaits - 1) waiting();
    if (!files[i]->IsOpen()) continue;
    int result;
    do result = ::fsync(static_cast<int>(files[i]->handle_));
    while (result != 0 && errno == EINTR);
    if (result != 0) {
      posix::SetLastErrorFromErrno(errno);
      return i;
    }
  }
  return files.size();
}

size_t File::Read(void* buffer, size_t count) {
  if (!IsOpen()) {
    SetLastError(kErrorInvalidHandle);
    RaiseLastOsError<EReadError>(path_);
  }
  size_t done = 0;
  char* out = static_cast<char*>(buffer);
  while (done < count) {
    const size_t chunk = count - done < kMaxChunk ? count - done : kMaxChunk;
    const ssize_t n = ::read(static_cast<int>(handle_), out + done, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      posix::SetLastErrorFromErrno(errno);
      RaiseLastOsError<EReadError>(path_);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

void File::Write(const void* buffer, size_t count) {
  if (!IsOpen()) {
    SetLastError(kErrorInvalidHandle);
    RaiseLastOsError<EWriteError>(path_);
  }
  const char* in = static_cast<const char*>(buffer);
  size_t done = 0;
  if (count > 0) written_ = true;
  while (done < count) {
    const size_t chunk = count - done < kMaxChunk ? count - done : kMaxChunk;
    const ssize_t n = ::write(static_cast<int>(handle_), in + done, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      posix::SetLastErrorFromErrno(n == 0 ? ENOSPC : errno);
      RaiseLastOsError<EWriteError>(path_);
    }
    done += static_cast<size_t>(n);
  }
}

int64_t File::Seek(int64_t offset, Whence whence) {
  const int how = whence == Whence::Begin ? SEEK_SET : whence == Whence::Current ? SEEK_CUR : SEEK_END;
  const off_t position = ::lseek(static_cast<int>(handle_), static_cast<off_t>(offset), how);
  if (position < 0) {
    posix::SetLastErrorFromErrno(errno);
    RaiseLastOsError<EOSError>(path_);
  }
  return position;
}

int64_t File::Position() { return Seek(0, Whence::Current); }

int64_t File::Size() {
  struct stat st {};
  if (fstat(static_cast<int>(handle_), &st) != 0) {
    posix::SetLastErrorFromErrno(errno);
    RaiseLastOsError<EOSError>(path_);
  }
  return st.st_size;
}

void File::SetLastWriteTime(int64_t fileTimeUtc) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;  // the access time stays
  times[1] = posix::TimespecFromFileTime(fileTimeUtc);
  if (futimens(static_cast<int>(handle_), times) != 0) {
    posix::SetLastErrorFromErrno(errno);
    RaiseLastOsError<EWriteError>(path_);
  }
}

void File::SetLastWriteTimeAndAttributes(std::optional<int64_t> fileTimeUtc, uint32_t attributes) {
  if (fileTimeUtc) SetLastWriteTime(*fileTimeUtc);
  SetAttributes(attributes);
}

void File::SetAttributes(uint32_t attributes) {
  const int fd = static_cast<int>(handle_);
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    posix::SetLastErrorFromErrno(errno);
    RaiseLastOsError<EWriteError>(path_);
  }
  const mode_t mode = posix::ModeWithAttributes(st.st_mode, attributes);
  if (mode != (st.st_mode & 07777) && fchmod(fd, mode) != 0) {
    posix::SetLastErrorFromErrno(errno);
    RaiseLastOsError<EWriteError>(path_);
  }
}

}  // namespace os
