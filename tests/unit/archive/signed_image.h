// Program images shaped like a signed installer, for the trailer's locator: the headers
// of a program with a security directory, and the certificate table that signing appends
// (zero padding to 8 bytes, then the table, named by the directory). The table is one
// certificate entry shaped as signing writes it (the entry's header, one DER sequence,
// zeros up to 8 bytes), but the sequence is no real signature: the locator reads only
// its shape.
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

// A certificate entry of TableSize bytes (a multiple of 8): the WIN_CERTIFICATE header
// (its length, revision 2, PKCS#7 signed data), a DER sequence of filler bytes with a
// two-byte length, and Padding zeros (0 to 7) after it.
inline std::string CertificateEntry(size_t tableSize, size_t padding = 0) {
  std::string entry(tableSize, '\0');
  const size_t sequence = tableSize - 8 - padding;
  Put32(entry, 0, static_cast<uint32_t>(tableSize));
  Put16(entry, 4, 0x0200);
  Put16(entry, 6, 0x0002);
  entry[8] = '\x30';
  entry[9] = '\x82';
  entry[10] = static_cast<char>((sequence - 4) >> 8);
  entry[11] = static_cast<char>((sequence - 4) & 0xFF);
  entry.replace(12, sequence - 4, sequence - 4, '\x5A');
  return entry;
}

// Image (starting with ProgramHeaders) as signing leaves it: zeros up to a multiple of 8,
// then a certificate table of TableSize bytes that the security directory names.
inline std::string Signed(std::string image, size_t tableSize = 1536, bool pe32plus = true) {
  image.append((8 - image.size() % 8) % 8, '\0');
  const size_t table = image.size();
  image += CertificateEntry(tableSize);
  Put32(image, SecurityEntry(pe32plus), static_cast<uint32_t>(table));
  Put32(image, SecurityEntry(pe32plus) + 4, static_cast<uint32_t>(tableSize));
  return image;
}

inline uint32_t Get32(const std::string& bytes, size_t at) {
  return archive::GetUInt32(reinterpret_cast<const uint8_t*>(&bytes[at]));
}
inline size_t TableOffset(const std::string& image) { return Get32(image, SecurityEntry(true)); }
inline size_t TableSize(const std::string& image) { return Get32(image, SecurityEntry(true) + 4); }

// A signed image (PE32+) after Extra was put at the end of its table, which grows with it
// in the security directory (neither is covered by the signature); the table's entry
// grows too when GrowEntry.
inline std::string GrowTable(std::string image, const std::string& extra, bool growEntry) {
  const size_t entry = TableOffset(image);
  image += extra;
  Put32(image, SecurityEntry(true) + 4, static_cast<uint32_t>(TableSize(image) + extra.size()));
  if (growEntry) Put32(image, entry, static_cast<uint32_t>(Get32(image, entry) + extra.size()));
  return image;
}

// An archive (from its header to its end) followed by a trailer that names it, as it
// lies when appended at Offset, padded with zeros to a multiple of 8 as a table is.
inline std::string PlacedArchive(const std::string& archive, size_t offset) {
  std::string placed = archive + std::string(8, '\0');
  Put32(placed, archive.size(), 123456789);
  Put32(placed, archive.size() + 4, static_cast<uint32_t>(offset));
  placed.append((8 - placed.size() % 8) % 8, '\0');
  return placed;
}

// The ways a signed image is changed where its signature does not reach.
enum class Tamper {
  ArchiveInEntry,  // another archive and its trailer inside the table's entry, which grows
  ArchiveInTable,  // the same with the entry's length kept: the table outgrows its entry
  BytesAfterTable,
  TwoEntries,
};

// Image tampered as Kind says; Archive is the other package's archive (header to end).
inline std::string Tampered(const std::string& image, Tamper kind, const std::string& archive) {
  switch (kind) {
    case Tamper::ArchiveInEntry: return GrowTable(image, PlacedArchive(archive, image.size()), true);
    case Tamper::ArchiveInTable: return GrowTable(image, PlacedArchive(archive, image.size()), false);
    case Tamper::BytesAfterTable: return image + PlacedArchive(archive, image.size());
    case Tamper::TwoEntries: return GrowTable(image, CertificateEntry(64), false);
  }
  return image;
}

inline const char* TamperName(Tamper kind) {
  switch (kind) {
    case Tamper::ArchiveInEntry: return "an archive inside the entry, entry and table grown";
    case Tamper::ArchiveInTable: return "an archive inside the table, entry kept";
    case Tamper::BytesAfterTable: return "an archive after the table";
    case Tamper::TwoEntries: return "two certificate entries";
  }
  return "";
}

constexpr Tamper kTampers[] = {Tamper::ArchiveInEntry, Tamper::ArchiveInTable, Tamper::BytesAfterTable,
                               Tamper::TwoEntries};

}  // namespace signed_image
