#include "archive/trailer.h"

#include "archive/byte_io.h"
#include "archive/format.h"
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
// WIN_CERTIFICATE: dwLength, wRevision, wCertificateType, then the certificate itself.
constexpr int64_t kCertificateHeaderSize = 8;
constexpr uint16_t kCertificateRevision2 = 0x0200;
constexpr uint16_t kCertificatePkcsSignedData = 0x0002;
constexpr int64_t kTableAlignment = 8;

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

// The length of the DER value (a SEQUENCE: the PKCS#7 signed data) at Offset, tag and
// length bytes included; 0 when there is none of a definite length.
int64_t DerSequenceLength(const ReadAt& readAt, int64_t offset) {
  uint8_t head[2];
  if (!readAt(offset, head, sizeof head) || head[0] != 0x30) return 0;
  if (head[1] < 0x80) return 2 + head[1];
  const int lengthBytes = head[1] & 0x7F;
  if (lengthBytes == 0 || lengthBytes > 4) return 0;  // indefinite, or beyond any table
  uint8_t bytes[4];
  if (!readAt(offset + 2, bytes, static_cast<size_t>(lengthBytes))) return 0;
  int64_t length = 0;
  for (int i = 0; i < lengthBytes; ++i) length = length << 8 | bytes[i];
  return 2 + lengthBytes + length;
}

int64_t RoundUpToTableGrid(int64_t value) { return (value + kTableAlignment - 1) / kTableAlignment * kTableAlignment; }

// The table follows the headers on the 8-byte grid and ends the file, and it is one
// certificate entry: its header, the signed data, and zeros up to the next multiple of 8,
// the entry's own length lying between the end of the signed data and the table's end.
bool TableIsSound(const CertificateTable& table, int64_t headersEnd, int64_t fileSize, const ReadAt& readAt) {
  if (table.Offset < headersEnd || table.Offset % kTableAlignment != 0 || table.Offset + table.Size != fileSize)
    return false;
  uint32_t length = 0;
  uint16_t revision = 0, type = 0;
  if (!ReadUInt32(readAt, table.Offset, length) || !ReadUInt16(readAt, table.Offset + 4, revision) ||
      !ReadUInt16(readAt, table.Offset + 6, type))
    return false;
  if (revision != kCertificateRevision2 || type != kCertificatePkcsSignedData) return false;
  const int64_t signedData = DerSequenceLength(readAt, table.Offset + kCertificateHeaderSize);
  if (signedData == 0) return false;
  const int64_t used = kCertificateHeaderSize + signedData;
  if (RoundUpToTableGrid(used) != table.Size || int64_t{length} < used || int64_t{length} > table.Size) return false;
  for (int64_t at = table.Offset + used; at < table.Offset + table.Size; ++at) {
    uint8_t pad = 0;
    if (!readAt(at, &pad, 1) || pad != 0) return false;
  }
  return true;
}

// The header at Start states a SegmentSize that ends the archive at End.
bool ArchiveEndsAt(const ReadAt& readAt, int64_t start, int64_t end) {
  uint32_t segmentSize = 0;
  if (start <= 0 || !ReadUInt32(readAt, start + static_cast<int64_t>(kSegmentSizeAt), segmentSize)) return false;
  return start + int64_t{static_cast<int32_t>(segmentSize)} == end;
}

}  // namespace

CertificateTable FindCertificateTable(int64_t fileSize, const ReadAt& readAt) {
  // Every offset below is a sum of at most a few 32-bit values, so int64 never overflows;
  // each read is checked against the file by readAt, each range against fileSize here.
  CertificateTable table;
  if (fileSize < kDosHeaderSize) return table;
  uint16_t mz = 0;
  uint32_t newHeader = 0;
  if (!ReadUInt16(readAt, 0, mz) || mz != 0x5A4D || !ReadUInt32(readAt, kNewHeaderPointer, newHeader)) return table;
  uint32_t pe = 0;
  if (!ReadUInt32(readAt, newHeader, pe) || pe != 0x00004550) return table;
  const int64_t coff = int64_t{newHeader} + 4;
  uint16_t optionalSize = 0;
  if (!ReadUInt16(readAt, coff + kOptionalHeaderSizeField, optionalSize)) return table;
  const int64_t optional = coff + kCoffHeaderSize;
  uint16_t magic = 0;
  if (!ReadUInt16(readAt, optional, magic)) return table;
  int64_t countField;
  if (magic == kPe32Magic)
    countField = 92;
  else if (magic == kPe32PlusMagic)
    countField = 108;
  else
    return table;
  uint32_t directories = 0;
  if (!ReadUInt32(readAt, optional + countField, directories) || directories <= kSecurityDirectory) return table;
  // The directory entry must lie inside the optional header that declares it.
  const int64_t entry = optional + countField + 4 + kSecurityDirectory * kDirectoryEntrySize;
  if (entry + kDirectoryEntrySize > optional + optionalSize) return table;
  uint32_t offset = 0, size = 0;
  if (!ReadUInt32(readAt, entry, offset) || !ReadUInt32(readAt, entry + 4, size)) return table;
  if (offset == 0 && size == 0) return table;
  table.Present = true;
  table.Offset = offset;
  table.Size = size;
  table.Sound = TableIsSound(table, optional + optionalSize, fileSize, readAt);
  return table;
}

TrailerLocation LocateTrailer(int64_t fileSize, const ReadAt& readAt) {
  TrailerLocation location;
  location.Certificates = FindCertificateTable(fileSize, readAt);
  const int64_t trailerSize = static_cast<int64_t>(kTrailerSize);
  if (!location.Certificates.Present) {
    if (fileSize >= trailerSize) TrailerAt(readAt, fileSize - trailerSize, location);
    return location;
  }
  if (!location.Certificates.Sound) return location;
  // Signed: the trailer ends where the padding before the table begins, and the archive
  // it names ends where it starts.
  const int64_t table = location.Certificates.Offset;
  for (int64_t padding = 0; padding <= static_cast<int64_t>(kMaxSignaturePadding); ++padding) {
    const int64_t end = table - padding;
    if (end < trailerSize) break;
    TrailerLocation found = location;
    if (TrailerAt(readAt, end - trailerSize, found)) {
      if (!ArchiveEndsAt(readAt, found.ArchiveOffset, found.Position)) return location;
      found.Signed = true;
      return found;
    }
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
