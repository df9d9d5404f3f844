// SHA-256 through BCrypt's hash object. bcrypt.dll is not one of the system's known DLLs,
// which the loader always takes from the system folder: linked as an import it would be
// looked for first beside the program, in the download folder an installer runs from. So
// it is loaded here by its full path in the system folder, once per process.
#include <windows.h>

#include <bcrypt.h>

#include <climits>
#include <string>

#include "os/sha256.h"
#include "os/system.h"

namespace os {

namespace {

struct BCryptCalls {
  decltype(&BCryptOpenAlgorithmProvider) OpenAlgorithmProvider = nullptr;
  decltype(&BCryptCloseAlgorithmProvider) CloseAlgorithmProvider = nullptr;
  decltype(&BCryptCreateHash) CreateHash = nullptr;
  decltype(&BCryptHashData) HashData = nullptr;
  decltype(&BCryptFinishHash) FinishHash = nullptr;
  decltype(&BCryptDestroyHash) DestroyHash = nullptr;
  bool Loaded() const {
    return OpenAlgorithmProvider && CloseAlgorithmProvider && CreateHash && HashData && FinishHash && DestroyHash;
  }
};

template <class F>
void Take(HMODULE module, const char* name, F& call) {
  call = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

BCryptCalls LoadBCrypt() {
  BCryptCalls calls;
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return calls;
  const HMODULE module = LoadLibraryW((std::wstring(folder, length) + L"\\bcrypt.dll").c_str());
  if (!module) return calls;  // kept loaded for the process
  Take(module, "BCryptOpenAlgorithmProvider", calls.OpenAlgorithmProvider);
  Take(module, "BCryptCloseAlgorithmProvider", calls.CloseAlgorithmProvider);
  Take(module, "BCryptCreateHash", calls.CreateHash);
  Take(module, "BCryptHashData", calls.HashData);
  Take(module, "BCryptFinishHash", calls.FinishHash);
  Take(module, "BCryptDestroyHash", calls.DestroyHash);
  return calls;
}

const BCryptCalls& BCrypt() {
  static const BCryptCalls calls = LoadBCrypt();
  if (!calls.Loaded()) RaiseOsError(ERROR_PROC_NOT_FOUND);
  return calls;
}

// BCrypt answers NTSTATUS values; its failures are reported as a general failure.
void Check(NTSTATUS status) {
  if (status < 0) RaiseOsError(ERROR_GEN_FAILURE);
}

}  // namespace

struct Sha256::State {
  const BCryptCalls& Calls = BCrypt();
  BCRYPT_ALG_HANDLE Algorithm = nullptr;
  BCRYPT_HASH_HANDLE Hash = nullptr;
  ~State() {
    if (Hash) Calls.DestroyHash(Hash);
    if (Algorithm) Calls.CloseAlgorithmProvider(Algorithm, 0);
  }
  void Start() { Check(Calls.CreateHash(Algorithm, &Hash, nullptr, 0, nullptr, 0, 0)); }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  Check(state_->Calls.OpenAlgorithmProvider(&state_->Algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0));
  state_->Start();
}

Sha256::~Sha256() = default;

void Sha256::Update(const void* data, size_t size) {
  auto* bytes = static_cast<UCHAR*>(const_cast<void*>(data));  // BCryptHashData only reads it
  while (size > 0) {
    const ULONG piece = static_cast<ULONG>(size < ULONG_MAX / 2 ? size : ULONG_MAX / 2);
    Check(state_->Calls.HashData(state_->Hash, bytes, piece, 0));
    bytes += piece;
    size -= piece;
  }
}

Sha256Digest Sha256::Finish() {
  Sha256Digest digest;
  Check(state_->Calls.FinishHash(state_->Hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
  state_->Calls.DestroyHash(state_->Hash);
  state_->Hash = nullptr;
  state_->Start();
  return digest;
}

}  // namespace os
