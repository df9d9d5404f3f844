// The system-preferred generator of bcrypt.dll (os/win32/bcrypt.h says how it is loaded).
#include <windows.h>

#include <climits>

#include "os/random.h"
#include "os/win32/bcrypt.h"

namespace os {

bool FillRandom(void* buffer, size_t count) {
  const auto gen = win32::SystemBCrypt().GenRandom;
  if (!gen) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return false;
  }
  auto* out = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    const ULONG n = count > ULONG_MAX ? ULONG_MAX : static_cast<ULONG>(count);
    const NTSTATUS status = gen(nullptr, out, n, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status < 0) {
      SetLastError(ERROR_GEN_FAILURE);
      return false;
    }
    out += n;
    count -= n;
  }
  return true;
}

}  // namespace os
