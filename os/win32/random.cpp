// The system-preferred generator of bcrypt.dll, loaded from the system folder only: it is
// no known DLL, and an installer runs from download folders where one may be planted.
#include <windows.h>

#include <bcrypt.h>

#include <climits>

#include "os/random.h"

namespace os {

namespace {

using GenRandomFn = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, PUCHAR, ULONG, ULONG);

GenRandomFn GenRandom() {
  static const GenRandomFn fn = [] {
    HMODULE module = LoadLibraryExW(L"bcrypt.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module ? reinterpret_cast<GenRandomFn>(reinterpret_cast<void*>(GetProcAddress(module, "BCryptGenRandom")))
                  : nullptr;
  }();
  return fn;
}

}  // namespace

bool FillRandom(void* buffer, size_t count) {
  const GenRandomFn gen = GenRandom();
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
