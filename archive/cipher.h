// The block cipher of encrypted entries: a 64-bit block cipher with 16 rounds, run in
// electronic code book mode on memory. TCrypto is the general cipher component;
// TBlowFish the one the extractor uses.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/extractor_types.h"

namespace archive {

enum TSourceType { SourceFile, SourceByteArray, SourceString };
enum TCipherMode { ECBMode, CBCMode, CFBMode };

class TCrypto : public TObject {
 public:
  std::string ClassName() const override { return "TCrypto"; }

  // Sets the key (write-only) and prepares the cipher for it.
  virtual void SetKey(const std::string& key) = 0;
  TSourceType InputType() const { return inputType_; }
  void SetInputType(TSourceType type) { inputType_ = type; }
  TCipherMode CipherMode() const { return cipherMode_; }
  void SetCipherMode(TCipherMode mode) { cipherMode_ = mode; }
  size_t BlockLength() const { return blockLength_; }

  // Enciphers or deciphers Length bytes in place, BlockLength() bytes at a time, each group
  // independently. Length must be a multiple of BlockLength().
  void EncryptBuffer(uint8_t* data, size_t length);
  void DecryptBuffer(uint8_t* data, size_t length);

 protected:
  explicit TCrypto(size_t blockLength) : blockLength_(blockLength) {}
  virtual void EncipherBlock(uint8_t* block) = 0;
  virtual void DecipherBlock(uint8_t* block) = 0;

 private:
  size_t blockLength_;
  TSourceType inputType_ = SourceByteArray;
  TCipherMode cipherMode_ = ECBMode;
};

class TBlowFish : public TCrypto {
 public:
  TBlowFish();
  std::string ClassName() const override { return "TBlowFish"; }

  // Restores the initial constants, then runs the key schedule, unless the key is shorter
  // than 8 or longer than 65 characters: such a key is dropped and the cipher runs with
  // the initial constants alone. The schedule depends on the key alone and enciphering
  // never changes it, so the key already in force is not scheduled again.
  void SetKey(const std::string& key) override;

  static constexpr size_t kMinKeyLength = 8;
  static constexpr size_t kMaxKeyLength = 65;

 protected:
  void EncipherBlock(uint8_t* block) override;
  void DecipherBlock(uint8_t* block) override;

 private:
  void Reset();
  uint32_t F(uint32_t x) const;
  void Encipher(uint32_t& left, uint32_t& right) const;
  void Decipher(uint32_t& left, uint32_t& right) const;

  std::array<uint32_t, 18> p_;
  std::array<std::array<uint32_t, 256>, 4> s_;
  std::string scheduledKey_;  // the key the schedule was computed for
  bool scheduled_ = false;
};

}  // namespace archive
