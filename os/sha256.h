// SHA-256 from the system's own implementation (BCrypt on Windows, nettle on POSIX), fed
// a piece at a time: what binds the later segments of a signed package to its first.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace os {

using Sha256Digest = std::array<uint8_t, 32>;

class Sha256 {
 public:
  // Throws EOSError when the system cannot provide the hash.
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Update(const void* data, size_t size);
  // The digest of everything given; the hasher then starts anew.
  Sha256Digest Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace os
