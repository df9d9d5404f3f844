#include "archive/block_encoder.h"

#include <libdeflate.h>
#include <zopfli/zopfli.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "archive/checksum.h"
#include "archive/format.h"
#include "os/errors.h"

namespace archive {

BlockEncoder::BlockEncoder(int32_t blockSize, BlockCompression compression, const std::string& key)
    : blockSize_(blockSize),
      zopfli_(compression.Zopfli),
      compressor_(libdeflate_alloc_compressor(compression.Level)),
      key_(key) {
  if (compressor_ == nullptr) throw Exception("Nivel de compresion fuera de rango");
  compressed_.resize(libdeflate_zlib_compress_bound(compressor_, static_cast<size_t>(blockSize)));
  if (!key_.empty()) {
    cipher_ = std::make_unique<TBlowFish>();
    cipher_->SetKey(key_);
  }
}

BlockEncoder::~BlockEncoder() { libdeflate_free_compressor(compressor_); }

void BlockEncoder::Encode(const uint8_t* data, size_t size, std::vector<uint8_t>& block) {
  if (size > static_cast<size_t>(blockSize_)) throw Exception("Bloque mayor que BlockSize");
  // 0 when the stream does not fit; the bound makes that impossible, raw bytes follow anyway.
  size_t packed = libdeflate_zlib_compress(compressor_, data, size, compressed_.data(), compressed_.size());
  if (packed >= size) packed = 0;  // raw, unless zopfli finds a stream shorter than the data
  if (zopfli_) {
    const size_t shorter = ZopfliStream(data, size, packed != 0 ? packed : size);
    if (shorter != 0) packed = shorter;
  }
  const bool compressed = packed != 0;
  const uint8_t* plain = compressed ? compressed_.data() : data;
  size_t plainSize = compressed ? packed : size;

  size_t stored = plainSize;
  size_t padding = 0;
  if (cipher_) {
    padding = (8 - plainSize % 8) % 8;
    stored = plainSize + padding + 1;
  }
  block.assign(kBlockHeaderSize + stored, 0);
  uint8_t* body = block.data() + kBlockHeaderSize;
  std::memcpy(body, plain, plainSize);
  BlockHeader head;
  head.BlockCheck = BlockChecksum(body, plainSize);
  head.BlockLength = compressed ? static_cast<int32_t>(stored) : -static_cast<int32_t>(stored);
  if (cipher_) {
    // The padding bytes are zero already; the count follows the enciphered groups.
    cipher_->EncryptBuffer(body, plainSize + padding);
    body[stored - 1] = static_cast<uint8_t>(padding);
  }
  SerializeBlockHeader(head, block.data());
}

size_t BlockEncoder::ZopfliStream(const uint8_t* data, size_t size, size_t limit) {
  ZopfliOptions options;
  ZopfliInitOptions(&options);
  unsigned char* stream = nullptr;
  size_t length = 0;
  ZopfliCompress(&options, ZOPFLI_FORMAT_ZLIB, data, size, &stream, &length);
  // The stream is zopfli's malloc'd buffer: null when an allocation failed.
  const std::unique_ptr<unsigned char, void (*)(void*)> owned(stream, &std::free);
  if (stream == nullptr) throw std::bad_alloc();
  if (length >= limit) return 0;
  // Limit <= Size <= BlockSize, within compressed_.
  std::memcpy(compressed_.data(), stream, length);
  return length;
}

}  // namespace archive
