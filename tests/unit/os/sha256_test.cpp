// The system's SHA-256 against the published test vectors, fed whole and in pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "os/sha256.h"

namespace {

std::string Hex(const os::Sha256Digest& digest) {
  std::string text;
  char pair[3];
  for (uint8_t b : digest) {
    std::snprintf(pair, sizeof pair, "%02x", b);
    text += pair;
  }
  return text;
}

TEST(Sha256, PublishedVectors) {
  const struct {
    std::string Input;
    const char* Digest;
  } cases[] = {
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
  };
  os::Sha256 hasher;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Input);
    hasher.Update(c.Input.data(), c.Input.size());
    EXPECT_EQ(Hex(hasher.Finish()), c.Digest);  // and the hasher starts anew
  }
}

TEST(Sha256, PiecesHashAsTheWhole) {
  // A million "a" in pieces of 1, 64, 253, ... bytes: the hash's 64-byte blocks cut
  // everywhere.
  const std::string block(70000, 'a');
  os::Sha256 hasher;
  size_t done = 0;
  for (size_t piece = 1; done<1000000; piece = piece> block.size() / 3 ? 1 : piece * 3 + 61) {
    const size_t n = std::min(piece, 1000000 - done);
    hasher.Update(block.data(), n);
    done += n;
  }
  EXPECT_EQ(Hex(hasher.Finish()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
