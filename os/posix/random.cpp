#include <errno.h>
#include <sys/random.h>

#include "os/posix/native.h"
#include "os/random.h"

namespace os {

bool FillRandom(void* buffer, size_t count) {
  auto* out = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    // Blocks only until the system's pool is first seeded, never after.
    const ssize_t n = getrandom(out, count, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      posix::SetLastErrorFromErrno(errno);
      return false;
    }
    out += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace os
