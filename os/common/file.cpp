#include "os/file.h"

#include "os/system.h"

namespace os {

// The same on every platform: a short read is the end-of-file error of the file.
void File::ReadExact(void* buffer, size_t count) {
  if (Read(buffer, count) != count) {
    SetLastError(kErrorHandleEof);
    RaiseOsError<EReadError>(kErrorHandleEof, path_);
  }
}

void File::Adopt(intptr_t handle, const std::string& path) {
  Close();
  handle_ = handle;
  written_ = false;
  path_ = path;
}

}  // namespace os
