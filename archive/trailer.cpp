#include "archive/trailer.h"

#include "archive/byte_io.h"
#include "os/file.h"
#include "os/fs.h"
#include "os/system.h"

namespace archive {

namespace {

// The program headers' fields (offsets from the start of their header).
constexpr int64_t kDosHeaderSize = 64;
constexpr int64_t kNewHeaderPointer = 0x3C;
constexpr int64_t kCoffHeaderSize = 20;           // after the 4-byte "PE\0\0"
constexpr int64_t kOptionalHeaderSizeField = 16;  // in the COFF header
constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr int64_t kSecurityDirectory = 4;
constexpr int64_t kDirectoryEntrySize = 8;
constexpr int64_t kCertificateHeaderSize = 8;  // a table holds at least one entry header

bool ReadUInt16(const ReadAt& readAt, int64_t offset, uint16_t& value) {
  uint8_t bytes[2];
  if (!readAt(offset, bytes, sizeof bytes)) return false;
  value = GetUInt16(bytes);
  return true;
}

bool ReadUInt32(const ReadAt& readAt, int64_t offset, uint32_t& value) {
  uint8_t bytes[4];
  if (!readAt(offset, bytes, sizeof bytes)) return false;
  value = GetUInt32(bytes);
  return true;
}

bool TrailerAt(const ReadAt& readAt, int64_t position, TrailerLocation& location) {
  if (position < 0) return false;
  uint8_t trailer[kTrailerSize];
  if (!readAt(position, trailer, sizeof trailer) || GetInt32(trailer) != kTrailerMagic) return false;
  location.Found = true;
  location.Position = position;
  location.ArchiveOffset = GetInt32(trailer + 4);
  return true;
}

}  // namespace

CertificateTable FindCertificateTable(int64_t fileSize, const ReadAt& readAt) {
  // Every offset below is a sum of at most a few 32-bit values, so int64 never overflows;
  // each read is checked against the file by readAt, each range against fileSize here.
  const CertificateTable none;
  if (fileSize < kDosHeaderSize) return none;
  uint16_t mz = 0;
  uint32_t newHeader = 0;
  if (!ReadUInt16(readAt, 0, mz) || mz != 0x5A4D || !ReadUInt32(readAt, kNewHeaderPointer, newHeader)) return none;
  uint32_t pe = 0;
  if (!ReadUInt32(readAt, newHeader, pe) || pe != 0x00004550) return none;
  const int64_t coff = int64_t{newHeader} + 4;
  uint16_t optionalSize = 0;
  if (!ReadUInt16(readAt, coff + kOptionalHeaderSizeField, optionalSize)) return none;
  const int64_t optional = coff + kCoffHeaderSize;
  uint16_t magic = 0;
  if (!ReadUInt16(readAt, optional, magic)) return none;
  int64_t countField;
  if (magic == kPe32Magic)
    countField = 92;
  else if (magic == kPe32PlusMagic)
    countField = 108;
  else
    return none;
  uint32_t directories = 0;
  if (!ReadUInt32(readAt, optional + countField, directories) || directories <= kSecurityDirectory) return none;
  // The directory entry must lie inside the optional header that declares it.
  const int64_t entry = optional + countField + 4 + kSecurityDirectory * kDirectoryEntrySize;
  if (entry + kDirectoryEntrySize > optional + optionalSize) return none;
  uint32_t offset = 0, size = 0;
  if (!ReadUInt32(readAt, entry, offset) || !ReadUInt32(readAt, entry + 4, size)) return none;
  // The table follows the headers and lies within the file.
  if (size < kCertificateHeaderSize || int64_t{offset} < optional + optionalSize) return none;
  if (int64_t{offset} + int64_t{size} > fileSize) return none;
  return {true, offset, size};
}

TrailerLocation LocateTrailer(int64_t fileSize, const ReadAt& readAt) {
  TrailerLocation location;
  location.Certificates = FindCertificateTable(fileSize, readAt);
  const int64_t trailerSize = static_cast<int64_t>(kTrailerSize);
  if (fileSize >= trailerSize && TrailerAt(readAt, fileSize - trailerSize, location)) return location;
  if (!location.Certificates.Present) return location;
  // Signed: the trailer ends where the padding before the table begins.
  const int64_t table = location.Certificates.Offset;
  for (int64_t padding = 0; padding <= static_cast<int64_t>(kMaxSignaturePadding); ++padding) {
    const int64_t end = table - padding;
    if (end < trailerSize) break;
    if (TrailerAt(readAt, end - trailerSize, location)) return location;
    uint8_t pad = 0;
    if (!readAt(end - 1, &pad, 1) || pad != 0) break;  // padding is zeros only
  }
  return location;
}

TrailerLocation ReadTrailerLocation(const std::string& fileName) {
  const std::string name = os::CaseFoldedName(fileName);
  os::File file;
  if (!file.Open(name, os::Access::Read, os::Share::DenyWrite, os::Disposition::OpenExisting))
    os::RaiseLastOsError(name);
  return ReadTrailerLocation(file);
}

TrailerLocation ReadTrailerLocation(os::File& file) {
  const int64_t size = file.Size();
  return LocateTrailer(size, [&](int64_t offset, uint8_t* dest, size_t count) {
    if (offset < 0 || offset > size || static_cast<int64_t>(count) > size - offset) return false;
    file.Seek(offset, os::Whence::Begin);
    file.ReadExact(dest, count);
    return true;
  });
}

int32_t ReadArchiveOffset(const std::string& fileName) { return ReadTrailerLocation(fileName).ArchiveOffset; }

}  // namespace archive
