// The archive's on-disk layout and its in-memory records: the header (with the totals
// triples and the application's data areas), the file entries and the block headers.
// Parsing works on byte buffers field by field, so a fuzzer can call it directly; the
// extractor reads the bytes from its stream and hands them over.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "os/datetime.h"
#include "os/sha256.h"

namespace archive {

// Date-time: days since 30 December 1899, the time of day as the fraction.
using os::TDateTime;

constexpr int32_t kSignature = 4664;
constexpr int32_t kFormatVersion = 1;
constexpr int32_t kDefaultBlockSize = 65536;
// The largest BlockSize a reader accepts: its two block buffers stay a few megabytes.
constexpr int32_t kMaxBlockSize = 4 * 1024 * 1024;

constexpr size_t kApplicationDataSize = 52;
constexpr size_t kUserDataSize = 132;
constexpr size_t kReservedSize = 64;
constexpr size_t kTotalsSize = 24;
constexpr size_t kHeaderLeadSize = 56;    // ApplicationData + Signature
constexpr size_t kHeaderFixedSize = 325;  // everything up to the comment
constexpr size_t kEntryFixedSize = 46;    // an entry without its name
constexpr size_t kBlockHeaderSize = 8;
constexpr size_t kExtendedSize = 10;  // an 80-bit real

// The header's fields from its start, each after the one before; the comment follows.
constexpr size_t kSignatureAt = kApplicationDataSize;             // 52
constexpr size_t kVersionAt = kSignatureAt + 4;                   // 56
constexpr size_t kArchiveIdAt = kVersionAt + 4;                   // 60
constexpr size_t kBlockSizeAt = kArchiveIdAt + 4;                 // 64
constexpr size_t kSegmentSizeAt = kBlockSizeAt + 4;               // 68
constexpr size_t kSegmentNumberAt = kSegmentSizeAt + 4;           // 72, 4 bytes on disk
constexpr size_t kHeaderFlagsAt = kSegmentNumberAt + 4;           // 76, 1 byte
constexpr size_t kTotalsAt = kHeaderFlagsAt + 1;                  // 77
constexpr size_t kSegmentTotalsAt = kTotalsAt + kTotalsSize;      // 101
constexpr size_t kUserDataAt = kSegmentTotalsAt + kTotalsSize;    // 125
constexpr size_t kReservedAt = kUserDataAt + kUserDataSize;       // 257
constexpr size_t kCommentLengthAt = kReservedAt + kReservedSize;  // 321
static_assert(kVersionAt == kHeaderLeadSize && kCommentLengthAt + 4 == kHeaderFixedSize);

// A totals triple's fields from its start.
constexpr size_t kTotalsFileCountAt = 0;
constexpr size_t kTotalsSizeAt = kTotalsFileCountAt + 4;               // 4
constexpr size_t kTotalsStoredSizeAt = kTotalsSizeAt + kExtendedSize;  // 14
static_assert(kTotalsStoredSizeAt + kExtendedSize == kTotalsSize);

// An entry: NameLength (4 bytes), the name, then its fields, counted from the name's end.
constexpr size_t kEntryNameAt = 4;
constexpr size_t kEntryDateAt = 0;
constexpr size_t kEntryAttributesAt = kEntryDateAt + kExtendedSize;  // 10
constexpr size_t kEntrySegmentAt = kEntryAttributesAt + 4;           // 14, 2 bytes
constexpr size_t kEntryEntryOffsetAt = kEntrySegmentAt + 2;          // 16
constexpr size_t kEntryFileOffsetAt = kEntryEntryOffsetAt + 4;       // 20
constexpr size_t kEntryFlagsAt = kEntryFileOffsetAt + 4;             // 24, 1 byte
constexpr size_t kEntrySizeAt = kEntryFlagsAt + 1;                   // 25
constexpr size_t kEntryStoredSizeAt = kEntrySizeAt + 4;              // 29
constexpr size_t kEntryPartSizeAt = kEntryStoredSizeAt + 4;          // 33
constexpr size_t kEntryPartStoredSizeAt = kEntryPartSizeAt + 4;      // 37
constexpr size_t kEntryUserTagAt = kEntryPartStoredSizeAt + 4;       // 41, 1 byte
constexpr size_t kEntryFieldsSize = kEntryUserTagAt + 1;             // 42
static_assert(kEntryNameAt + kEntryFieldsSize == kEntryFixedSize);

// A block header: BlockLength, then BlockCheck.
constexpr size_t kBlockLengthAt = 0;
constexpr size_t kBlockCheckAt = kBlockLengthAt + 4;
static_assert(kBlockCheckAt + 4 == kBlockHeaderSize);

// HeaderFlags bits.
constexpr uint8_t hfKeepKey = 0x01;
constexpr uint8_t hfOwnArchive = 0x02;
constexpr uint8_t hfSolid = 0x04;
constexpr uint8_t hfReadOnly = 0x08;
constexpr uint8_t hfLastSegment = 0x10;

// TFileEntry::Flags bits.
constexpr uint8_t efOwnEntry = 0x01;
constexpr uint8_t efFolder = 0x02;
constexpr uint8_t efLastPart = 0x04;
constexpr uint8_t efEncrypted = 0x08;

// The UpdateMarker value of an update package.
constexpr int32_t kUpdatePackageMarker = 1962503;

// The stored length a reader accepts for a block of a BlockSize.
constexpr int64_t BlockCapacity(int32_t blockSize) { return int64_t{blockSize} + blockSize / 100; }

// Totals triple (24 bytes, kept in its byte layout): int32 FileCount, Extended TotalSize,
// Extended TotalStoredSize (each block counted as 8 + its stored length).
struct TTotals {
  std::array<uint8_t, kTotalsSize> Bytes{};

  static TTotals Make(int32_t fileCount, double totalSize, double totalStoredSize);
  int32_t FileCount() const;
  double TotalSize() const;
  double TotalStoredSize() const;
};

using TUserData = std::array<uint8_t, kUserDataSize>;

// The in-memory header: the on-disk fields in their order, SegmentNumber as a 16-bit word
// and the comment as one string. The opaque areas keep their byte layout.
struct TArchiveHeader {
  std::array<uint8_t, kApplicationDataSize> ApplicationData{};
  int32_t Signature = 0;
  int32_t Version = 0;
  int32_t ArchiveId = 0;
  int32_t BlockSize = 0;
  int32_t SegmentSize = 0;
  uint16_t SegmentNumber = 0;
  uint8_t HeaderFlags = 0;
  TTotals Totals;
  TTotals SegmentTotals;
  TUserData UserData{};
  std::array<uint8_t, kReservedSize> Reserved{};
  std::string Comment;

  size_t Size() const { return kHeaderFixedSize + Comment.size(); }

  // ApplicationData as this system's packages fill it.
  std::string ProgramCode() const;  // at 14, length byte + up to 17 characters
  double ProgramVersion() const;    // at 32, Real48
  int32_t UpdateMarker() const;     // at 38
  uint16_t ProgramDate() const;     // at 43: the packed date word below
  void SetProgramCode(const std::string& code);
  void SetProgramVersion(double version);
  void SetUpdateMarker(int32_t marker);
  void SetProgramDate(uint16_t packedDate);

  // UserData as this system's packages fill it.
  std::string PackageCode() const;   // at 0, length byte + up to 20 characters
  std::string UserText() const;      // at 21, length byte + up to 41 characters
  std::string TargetModule() const;  // at 63, length byte + up to 20 characters
  TDateTime PackageDate() const;     // at 84, double
  int32_t UserValue() const;         // at 96
  void SetPackageCode(const std::string& code);
  void SetUserText(const std::string& text);
  void SetTargetModule(const std::string& module);
  void SetPackageDate(TDateTime date);
  void SetUserValue(int32_t value);

  // Reserved as this system's split packages fill it: the seal of the next segment, the
  // marker "QSD1" then the SHA-256 of the whole next segment file, the other bytes zero.
  // The last segment's Reserved stays zero, and so does an archive of one segment.
  bool HasNextSegmentDigest() const;
  os::Sha256Digest NextSegmentDigest() const;  // zeros without the marker
  void SetNextSegmentDigest(const os::Sha256Digest& digest);
};

// The packed ProgramDate word: day in bits 0-4, month in bits 5-8 and the year in bits
// 9-15, read as a window of 128 years, 1980..2107. Values 80..127 are 1980..2027 (the year
// less 1900, as packages have always been dated) and values 0..79 continue with 2028..2107.
// The all-zero word is a package without a date and reads day 0, month 0 of 1900.
struct ProgramDateParts {
  int Day = 0, Month = 0, Year = 0;
};
constexpr int kFirstProgramYear = 1980, kLastProgramYear = 2107;
ProgramDateParts DecodeProgramDate(uint16_t packed);
// Throws Exception for a year outside the window.
uint16_t EncodeProgramDate(int day, int month, int year);

// One catalogue entry (the record handed to the application's events).
struct TFileEntry {
  std::string Name;
  TDateTime FileDate = 0;
  int32_t Attributes = 0;
  int16_t Segment = 0;
  int32_t EntryOffset = 0;
  int32_t FileOffset = 0;
  uint8_t Flags = 0;
  int32_t Size = 0;
  int32_t StoredSize = 0;
  int32_t PartSize = 0;
  int32_t PartStoredSize = 0;
  uint8_t UserTag = 0;

  size_t DiskSize() const { return kEntryFixedSize + Name.size(); }
};

struct BlockHeader {
  int32_t BlockLength = 0;  // >= 0: zlib stream of that length; < 0: raw bytes
  uint32_t BlockCheck = 0;

  bool Compressed() const { return BlockLength >= 0; }
  int64_t StoredLength() const { return BlockLength >= 0 ? int64_t{BlockLength} : -int64_t{BlockLength}; }
};

// Header, P at its start: the first 56 bytes (ApplicationData and Signature), then bytes
// 56..324, whose CommentLength the second call returns (unchecked: the caller bounds it).
void ParseHeaderLead(const uint8_t* p, TArchiveHeader& header);
int32_t ParseHeaderBody(const uint8_t* p, TArchiveHeader& header);
// The whole header with its comment.
std::vector<uint8_t> SerializeHeader(const TArchiveHeader& header);

// Entry: NameLength first (4 bytes, unchecked), then the 42 bytes after the name.
int32_t ParseEntryNameLength(const uint8_t* p);
void ParseEntryFields(const uint8_t* p, TFileEntry& entry);
std::vector<uint8_t> SerializeEntry(const TFileEntry& entry);

BlockHeader ParseBlockHeader(const uint8_t* p);
void SerializeBlockHeader(const BlockHeader& block, uint8_t* p);

// A part that ends its file: the last part, or a folder entry (which never has parts).
inline bool IsFinalPart(const TFileEntry& entry) { return (entry.Flags & (efLastPart | efFolder)) != 0; }

// True when the stored file name ends in ".EXE" (any case): such a file carries its
// archive at the start offset taken from its trailer.
bool HasExeExtension(const std::string& fileName);

}  // namespace archive
