// The calls of bcrypt.dll this program makes (SHA-256, the system's random source).
// bcrypt.dll is not one of the system's known DLLs, which the loader always takes from the
// system folder: linked as an import it would be looked for first beside the program, in
// the download folder an installer runs from. So it is loaded by its full path in the
// system folder, once per process, and kept loaded. Windows only.
#pragma once
#include <windows.h>

#include <bcrypt.h>

namespace os::win32 {

struct BCryptCalls {
  decltype(&BCryptOpenAlgorithmProvider) OpenAlgorithmProvider = nullptr;
  decltype(&BCryptCloseAlgorithmProvider) CloseAlgorithmProvider = nullptr;
  decltype(&BCryptCreateHash) CreateHash = nullptr;
  decltype(&BCryptHashData) HashData = nullptr;
  decltype(&BCryptFinishHash) FinishHash = nullptr;
  decltype(&BCryptDestroyHash) DestroyHash = nullptr;
  decltype(&BCryptGenRandom) GenRandom = nullptr;
  bool Loaded() const {
    return OpenAlgorithmProvider && CloseAlgorithmProvider && CreateHash && HashData && FinishHash && DestroyHash &&
           GenRandom;
  }
};

// The calls of the system folder's bcrypt.dll; Loaded() is false when it cannot be had.
const BCryptCalls& SystemBCrypt();

}  // namespace os::win32
