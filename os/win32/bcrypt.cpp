/*
 * Loads bcrypt.dll from the system folder on first use and resolves the BCrypt entry points into a
 * table that SystemBCrypt hands out for the rest of the process.
 */
#include "os/win32/bcrypt.h"

#include <string>

namespace os::win32 {

namespace {

template <class F>
void Take(HMODULE module, const char* name, F& call) {
  // GetProcAddress gives null for a missing export, so that member is null and callers must test
  // each pointer before calling it.
  call = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

BCryptCalls LoadBCrypt() {
  BCryptCalls calls;
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  // A zero length means failure, and MAX_PATH or more means the buffer was too small; either way
  // the table is returned unfilled. The full system path keeps a bcrypt.dll in other folders from
  // being loaded.
  if (length == 0 || length >= MAX_PATH) return calls;
  const HMODULE module = LoadLibraryW((std::wstring(folder, length) + L"\\bcrypt.dll").c_str());
  if (!module) return calls;  // kept loaded for the process
  Take(module, "BCryptOpenAlgorithmProvider", calls.OpenAlgorithmProvider);
  Take(module, "BCryptCloseAlgorithmProvider", calls.CloseAlgorithmProvider);
  Take(module, "BCryptCreateHash", calls.CreateHash);
  Take(module, "BCryptHashData", calls.HashData);
  Take(module, "BCryptFinishHash", calls.FinishHash);
  Take(module, "BCryptDestroyHash", calls.DestroyHash);
  Take(module, "BCryptGenRandom", calls.GenRandom);
  return calls;
}

}  // namespace

const BCryptCalls& SystemBCrypt() {
  // A function-local static is initialized once, thread-safely, on the first call.
  static const BCryptCalls calls = LoadBCrypt();
  return calls;
}

}  // namespace os::win32
