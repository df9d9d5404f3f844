/*
 * Runs a 64-bit, 16-round cipher in electronic code book mode over memory. Each 8-byte group is
 * read as two big-endian words, enciphered with 18 round words and four 256-entry boxes, and
 * written back in place. SetKey builds those tables from the initial constants and the key.
 */
#include "archive/cipher.h"

#include <algorithm>

#include "archive/blowfish_tables.h"

namespace archive {

namespace {
uint32_t GetBigEndian(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
void PutBigEndian(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}
}  // namespace

void TCrypto::EncryptBuffer(uint8_t* data, size_t length) {
  // Only whole groups are processed: with a length of 20, bytes 0..15 are enciphered and the last
  // 4 stay as they were.
  for (size_t i = 0; i + blockLength_ <= length; i += blockLength_) EncipherBlock(data + i);
}

void TCrypto::DecryptBuffer(uint8_t* data, size_t length) {
  for (size_t i = 0; i + blockLength_ <= length; i += blockLength_) DecipherBlock(data + i);
}

TBlowFish::TBlowFish() : TCrypto(8) { Reset(); }

void TBlowFish::Reset() {
  std::copy(std::begin(kBlowfishInitialP), std::end(kBlowfishInitialP), p_.begin());
  const uint32_t* boxes[4] = {kBlowfishInitialS0, kBlowfishInitialS1, kBlowfishInitialS2, kBlowfishInitialS3};
  for (int b = 0; b < 4; ++b) std::copy(boxes[b], boxes[b] + 256, s_[b].begin());
}

void TBlowFish::SetKey(const std::string& key) {
  // Scheduling takes 521 encipherments. A rejected key leaves scheduled_ false, so repeating a
  // rejected key resets the tables every time.
  if (scheduled_ && key == scheduledKey_) return;
  scheduled_ = false;
  Reset();
  if (key.size() < kMinKeyLength || key.size() > kMaxKeyLength) return;
  size_t k = 0;
  // The key's bytes are cycled into the 18 words, four at a time, most significant first, so an
  // 8-character key goes round nine times.
  for (uint32_t& word : p_) {
    uint32_t data = 0;
    for (int i = 0; i < 4; ++i) {
      data = (data << 8) | static_cast<uint8_t>(key[k]);
      k = (k + 1) % key.size();
    }
    word ^= data;
  }
  // A zero block is enciphered again and again, each result replacing the next pair of words. Each
  // encipherment uses the tables as updated so far, so the order (P, then the four boxes) matters.
  uint32_t left = 0, right = 0;
  for (size_t i = 0; i < p_.size(); i += 2) {
    Encipher(left, right);
    p_[i] = left;
    p_[i + 1] = right;
  }
  for (auto& box : s_)
    for (size_t i = 0; i < box.size(); i += 2) {
      Encipher(left, right);
      box[i] = left;
      box[i + 1] = right;
    }
  scheduledKey_ = key;
  scheduled_ = true;
}

uint32_t TBlowFish::F(uint32_t x) const {
  return ((s_[0][x >> 24] + s_[1][(x >> 16) & 0xFF]) ^ s_[2][(x >> 8) & 0xFF]) + s_[3][x & 0xFF];
}

void TBlowFish::Encipher(uint32_t& left, uint32_t& right) const {
  // Decipher undoes this by using the same words in reverse, 17 down to 2, then 1 and 0.
  for (int round = 0; round < 16; ++round) {
    left ^= p_[round];
    right ^= F(left);
    std::swap(left, right);
  }
  std::swap(left, right);
  right ^= p_[16];
  left ^= p_[17];
}

void TBlowFish::Decipher(uint32_t& left, uint32_t& right) const {
  for (int round = 17; round > 1; --round) {
    left ^= p_[round];
    right ^= F(left);
    std::swap(left, right);
  }
  std::swap(left, right);
  right ^= p_[1];
  left ^= p_[0];
}

void TBlowFish::EncipherBlock(uint8_t* block) {
  // Big-endian reading fixes the stored byte order whatever the host's.
  uint32_t left = GetBigEndian(block), right = GetBigEndian(block + 4);
  Encipher(left, right);
  PutBigEndian(block, left);
  PutBigEndian(block + 4, right);
}

void TBlowFish::DecipherBlock(uint8_t* block) {
  uint32_t left = GetBigEndian(block), right = GetBigEndian(block + 4);
  Decipher(left, right);
  PutBigEndian(block, left);
  PutBigEndian(block + 4, right);
}

}  // namespace archive
