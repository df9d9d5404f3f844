/*
 * Implements Sha256 over nettle, with the context kept in a heap-held State outside the header.
 * Update accepts any number of pieces, and Finish writes the 32-byte digest.
 */
#include "os/sha256.h"

#include <nettle/sha2.h>

namespace os {

struct Sha256::State {
  sha256_ctx Context;
};

Sha256::Sha256() : state_(std::make_unique<State>()) { sha256_init(&state_->Context); }

Sha256::~Sha256() = default;

void Sha256::Update(const void* data, size_t size) {
  sha256_update(&state_->Context, size, static_cast<const uint8_t*>(data));
}

Sha256Digest Sha256::Finish() {
  Sha256Digest digest;
  sha256_digest(&state_->Context, digest.size(), digest.data());  // and starts anew
  return digest;
}

}  // namespace os
