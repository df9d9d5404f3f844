// Program images shaped like a signed installer, for the trailer's locator: the headers
// of a program with a security directory, and the certificate table that signing appends
// (zero padding to 8 bytes, then the table, named by the directory). The table's content
// is no real signature: the locator reads only where it is.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/byte_io.h"

namespace signed_image {

constexpr size_t kNewHeader = 64;                       // "PE\0\0"
constexpr size_t kOptionalSizeField = kNewHeader + 20;  // in the COFF header
constexpr size_t kOptional = kNewHeader + 24;
constexpr size_t kHeadersSize = 512;

inline size_t DirectoryCountField(bool pe32plus) { return kOptional + (pe32plus ? 108 : 92); }
inline size_t SecurityEntry(bool pe32plus) { return DirectoryCountField(pe32plus) + 4 + 4 * 8; }

inline void Put16(std::string& bytes, size_t at, uint16_t value) {
  archive::PutUInt16(reinterpret_cast<uint8_t*>(&bytes[at]), value);
}
inline void Put32(std::string& bytes, size_t at, uint32_t value) {
  archive::PutUInt32(reinterpret_cast<uint8_t*>(&bytes[at]), value);
}

// 512 bytes of program headers: DOS header, "PE\0\0", COFF header, an optional header
// (PE32+ or PE32) with 16 directories, all empty.
inline std::string ProgramHeaders(bool pe32plus = true) {
  std::string bytes(kHeadersSize, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  Put32(bytes, 0x3C, kNewHeader);
  bytes[kNewHeader] = 'P';
  bytes[kNewHeader + 1] = 'E';  // then two zero bytes
  Put16(bytes, kOptionalSizeField, pe32plus ? 240 : 224);
  Put16(bytes, kOptional, pe32plus ? 0x20B : 0x10B);
  Put32(bytes, DirectoryCountField(pe32plus), 16);
  return bytes;
}

// Image (starting with ProgramHeaders) as signing leaves it: zeros up to a multiple of 8,
// then a certificate table of TableSize bytes that the security directory names.
inline std::string Signed(std::string image, size_t tableSize = 1536, bool pe32plus = true) {
  image.append((8 - image.size() % 8) % 8, '\0');
  const size_t table = image.size();
  std::string certificates(tableSize, '\x5A');
  Put32(certificates, 0, static_cast<uint32_t>(tableSize));
  image += certificates;
  Put32(image, SecurityEntry(pe32plus), static_cast<uint32_t>(table));
  Put32(image, SecurityEntry(pe32plus) + 4, static_cast<uint32_t>(tableSize));
  return image;
}

}  // namespace signed_image
