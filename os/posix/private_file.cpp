// A private file on POSIX: created with mode 0600, so no other user can open it at any
// moment of its life (a mode changed after the creation would leave a window open).
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "os/file.h"
#include "os/posix/native.h"

namespace os {

bool File::CreatePrivate(const std::string& path) {
  Close();
  const std::string native = posix::NativePath(path);
  int fd;
  do fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    posix::SetLastErrorFromErrno(errno, native, kErrorFileExists);
    return false;
  }
  handle_ = fd;
  written_ = false;
  path_ = path;
  return true;
}

}  // namespace os
