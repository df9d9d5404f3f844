// SHA-256 through BCrypt's hash object (os/win32/bcrypt.h says how it is loaded).
#include <windows.h>

#include <climits>

#include "os/sha256.h"
#include "os/system.h"
#include "os/win32/bcrypt.h"

namespace os {

namespace {

using win32::BCryptCalls;

const BCryptCalls& BCrypt() {
  const BCryptCalls& calls = win32::SystemBCrypt();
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
