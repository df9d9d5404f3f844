// The trailer: 8 bytes, the magic 123456789 and the absolute offset of the appended
// archive. It is the last 8 bytes of an installer file, or, once the file has been
// signed, the last 8 bytes before the certificate table that signing appends (after at
// most 7 zero bytes of padding).
//
// The signature covers the file up to its certificate table and not the table itself:
// whatever lies in or after the table can be changed without breaking it. So once a
// program's security directory names a table, the trailer is taken only from the one
// place the signature covers, and only when nothing can hide around it: the table ends
// the file and holds exactly one certificate entry (its signed data and the zeros that
// round it up to 8 bytes, nothing more), and the archive the trailer names ends where the
// trailer starts. Anything else is a file without a trailer.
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
// program (its headers do not hold together), or whose security directory is empty, has
// none; a directory that names a table is Present whatever it names, and the table is
// Sound only when it follows the headers on the 8-byte grid, ends the file and holds
// exactly one certificate entry (WIN_CERTIFICATE, revision 2, PKCS#7 signed data): the
// entry's header, the signed data (one DER sequence) and zeros up to the next multiple
// of 8, with the entry's length between the end of the signed data and the table's end.
// Nothing here ever throws on a file's bytes.
struct CertificateTable {
  bool Present = false;
  bool Sound = false;
  int64_t Offset = 0;  // file offset of the table, as the directory states it
  int64_t Size = 0;
};

// Where an installer file's trailer is.
struct TrailerLocation {
  int32_t ArchiveOffset = 0;  // 0 without a trailer
  bool Found = false;
  int64_t Position = 0;  // file offset of the trailer when found
  CertificateTable Certificates;
  // A sound table, the trailer just before it and the archive ending at the trailer:
  // the signature covers the whole archive.
  bool Signed = false;
};

// Reads Count bytes at Offset into Dest; false when they are not all there.
using ReadAt = std::function<bool(int64_t offset, uint8_t* dest, size_t count)>;

CertificateTable FindCertificateTable(int64_t fileSize, const ReadAt& readAt);
// Without a certificate table, the trailer at the very end (an unsigned package); with
// one, only just before a sound table, for an archive that ends there.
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
