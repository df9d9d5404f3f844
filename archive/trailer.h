// The trailer: 8 bytes, the magic 123456789 and the absolute offset of the appended
// archive. It is the last 8 bytes of an installer file, or, once the file has been
// signed, the last 8 bytes before the certificate table that signing appends (after at
// most 7 zero bytes of padding).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "os/file.h"

namespace archive {

constexpr int32_t kTrailerMagic = 123456789;
constexpr size_t kTrailerSize = 8;
// Signing aligns the certificate table to 8 bytes with zeros.
constexpr size_t kMaxSignaturePadding = 7;

// The certificate table named by a program's security directory. A file that is no
// program, or whose headers or directory do not hold together (any offset or size
// outside the file), is "not signed": nothing here ever throws on a file's bytes.
struct CertificateTable {
  bool Present = false;
  int64_t Offset = 0;  // file offset of the table
  int64_t Size = 0;
};

// Where an installer file's trailer is.
struct TrailerLocation {
  int32_t ArchiveOffset = 0;  // 0 without a trailer
  bool Found = false;
  int64_t Position = 0;  // file offset of the trailer when found
  CertificateTable Certificates;
};

// Reads Count bytes at Offset into Dest; false when they are not all there.
using ReadAt = std::function<bool(int64_t offset, uint8_t* dest, size_t count)>;

CertificateTable FindCertificateTable(int64_t fileSize, const ReadAt& readAt);
// The trailer at the very end first (an unsigned package), then just before the
// certificate table.
TrailerLocation LocateTrailer(int64_t fileSize, const ReadAt& readAt);

// LocateTrailer on FileName. The name is upper-cased first on Windows (POSIX names are
// case-sensitive and are opened as given). A file that cannot be opened raises EOSError
// with the system's text and " (name)".
TrailerLocation ReadTrailerLocation(const std::string& fileName);
// LocateTrailer on a file open for reading (its position is moved); read errors throw.
TrailerLocation ReadTrailerLocation(os::File& file);

// The archive offset of FileName's trailer, 0 when the file has none (or is shorter than
// a trailer); errors as ReadTrailerLocation.
int32_t ReadArchiveOffset(const std::string& fileName);

}  // namespace archive
