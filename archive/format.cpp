/*
 * Converts between the archive's byte layout and its in-memory records. Header parsing is split so
 * the caller can read the 56-byte lead, check Signature, then read the body and bound the returned
 * comment length itself. Entries are read in the same two steps: the name length, then the 42
 * field bytes after the name. The serializers build complete byte vectors in that same order. The
 * header's accessors read and write fixed offsets inside the opaque ApplicationData, UserData and
 * Reserved arrays, so those areas keep their byte layout.
 */
#include "archive/format.h"

#include <bit>
#include <cstring>

#include "archive/byte_io.h"
#include "archive/reals.h"
#include "os/errors.h"
#include "os/path.h"
#include "os/text.h"

namespace archive {

using namespace archive;

namespace {

// Offsets inside ApplicationData.
constexpr size_t kProgramCodeAt = 14, kProgramCodeWidth = 18;
// ProgramCode's width of 18 counts its length byte and fills 14..31. The six-byte Real48 version
// therefore fills 32..37, and UpdateMarker fills 38..41.
constexpr size_t kProgramVersionAt = 32;
constexpr size_t kUpdateMarkerAt = 38;
constexpr size_t kProgramDateAt = 43;
// Offsets inside UserData.
constexpr size_t kPackageCodeAt = 0, kPackageCodeWidth = 21;
// The string fields lie back to back: 0..20, 21..62 and 63..83. The 8-byte PackageDate follows at
// 84..91, and UserValue sits at 96..99.
constexpr size_t kUserTextAt = 21, kUserTextWidth = 42;
constexpr size_t kTargetModuleAt = 63, kTargetModuleWidth = 21;
constexpr size_t kPackageDateAt = 84;
constexpr size_t kUserValueAt = 96;

}  // namespace

// Each field is written into the 24-byte layout, the two sizes as 80-bit extended reals, so the
// triple is copied verbatim into a serialized header.
TTotals TTotals::Make(int32_t fileCount, double totalSize, double totalStoredSize) {
  TTotals totals;
  PutInt32(totals.Bytes.data() + kTotalsFileCountAt, fileCount);
  EncodeExtended(totalSize, totals.Bytes.data() + kTotalsSizeAt);
  EncodeExtended(totalStoredSize, totals.Bytes.data() + kTotalsStoredSizeAt);
  return totals;
}
int32_t TTotals::FileCount() const { return GetInt32(Bytes.data() + kTotalsFileCountAt); }
double TTotals::TotalSize() const { return DecodeExtended(Bytes.data() + kTotalsSizeAt); }
double TTotals::TotalStoredSize() const { return DecodeExtended(Bytes.data() + kTotalsStoredSizeAt); }

std::string TArchiveHeader::ProgramCode() const {
  return GetShortString(ApplicationData.data() + kProgramCodeAt, kProgramCodeWidth);
}
double TArchiveHeader::ProgramVersion() const { return DecodeReal48(ApplicationData.data() + kProgramVersionAt); }
int32_t TArchiveHeader::UpdateMarker() const { return GetInt32(ApplicationData.data() + kUpdateMarkerAt); }
uint16_t TArchiveHeader::ProgramDate() const { return GetUInt16(ApplicationData.data() + kProgramDateAt); }
void TArchiveHeader::SetProgramCode(const std::string& code) {
  PutShortString(ApplicationData.data() + kProgramCodeAt, kProgramCodeWidth, code);
}
void TArchiveHeader::SetProgramVersion(double version) {
  EncodeReal48(version, ApplicationData.data() + kProgramVersionAt);
}
void TArchiveHeader::SetUpdateMarker(int32_t marker) { PutInt32(ApplicationData.data() + kUpdateMarkerAt, marker); }
void TArchiveHeader::SetProgramDate(uint16_t packedDate) {
  PutUInt16(ApplicationData.data() + kProgramDateAt, packedDate);
}

std::string TArchiveHeader::PackageCode() const {
  return GetShortString(UserData.data() + kPackageCodeAt, kPackageCodeWidth);
}
std::string TArchiveHeader::UserText() const { return GetShortString(UserData.data() + kUserTextAt, kUserTextWidth); }
std::string TArchiveHeader::TargetModule() const {
  return GetShortString(UserData.data() + kTargetModuleAt, kTargetModuleWidth);
}
TDateTime TArchiveHeader::PackageDate() const {
  // The stored bits are reinterpreted, not converted, so a date round-trips through SetPackageDate
  // exactly.
  return std::bit_cast<double>(GetUInt64(UserData.data() + kPackageDateAt));
}
int32_t TArchiveHeader::UserValue() const { return GetInt32(UserData.data() + kUserValueAt); }
void TArchiveHeader::SetPackageCode(const std::string& code) {
  PutShortString(UserData.data() + kPackageCodeAt, kPackageCodeWidth, code);
}
void TArchiveHeader::SetUserText(const std::string& text) {
  PutShortString(UserData.data() + kUserTextAt, kUserTextWidth, text);
}
void TArchiveHeader::SetTargetModule(const std::string& module) {
  PutShortString(UserData.data() + kTargetModuleAt, kTargetModuleWidth, module);
}
void TArchiveHeader::SetPackageDate(TDateTime date) {
  PutUInt64(UserData.data() + kPackageDateAt, std::bit_cast<uint64_t>(date));
}
void TArchiveHeader::SetUserValue(int32_t value) { PutInt32(UserData.data() + kUserValueAt, value); }

ProgramDateParts DecodeProgramDate(uint16_t packed) {
  // Without this case the zero word would decode as day 0, month 0 of 2028, because year field 0
  // maps to 2028.
  if (packed == 0) return ProgramDateParts{0, 0, 1900};
  const int years = packed >> 9;  // 0..127
  // The year field is shifted by 80 within the 128-year window. Field 80 gives (80-80+128)%128 =
  // 0, so 1980. Field 127 gives 47, so 2027. Field 0 gives 48, so 2028. Field 79 gives 127, so
  // 2107.
  return ProgramDateParts{packed & 0x1F, (packed >> 5) & 0x0F, kFirstProgramYear + (years - 80 + 128) % 128};
}

uint16_t EncodeProgramDate(int day, int month, int year) {
  // Rejecting the year before packing keeps it from wrapping silently into another year of the
  // window.
  if (year < kFirstProgramYear || year > kLastProgramYear)
    throw Exception(Es("El año de la fecha del programa debe estar entre ") + std::to_string(kFirstProgramYear) +
                    " y " + std::to_string(kLastProgramYear) + ": " + std::to_string(year));
  // For 2030, 130 % 128 = 2, and decoding gives 1980 + (2-80+128) % 128 = 2030. Day and month are
  // masked to 5 and 4 bits, not range-checked.
  const int years = (year - 1900) % 128;  // 1980..2027 -> 80..127, 2028..2107 -> 0..79
  return static_cast<uint16_t>((day & 0x1F) | ((month & 0x0F) << 5) | (years << 9));
}

// P must hold at least the 56-byte lead. Signature is decoded here so the caller can reject a
// foreign file before reading further.
void ParseHeaderLead(const uint8_t* p, TArchiveHeader& header) {
  std::memcpy(header.ApplicationData.data(), p, kApplicationDataSize);
  header.Signature = GetInt32(p + kSignatureAt);
}

// P is the header's start, and bytes 56..324 are read. The comment length is returned as stored,
// so it may be negative or huge.
int32_t ParseHeaderBody(const uint8_t* p, TArchiveHeader& header) {
  header.Version = GetInt32(p + kVersionAt);
  header.ArchiveId = GetInt32(p + kArchiveIdAt);
  header.BlockSize = GetInt32(p + kBlockSizeAt);
  header.SegmentSize = GetInt32(p + kSegmentSizeAt);
  // The on-disk word is 4 bytes wide, and only its low 16 bits are kept.
  header.SegmentNumber = static_cast<uint16_t>(GetUInt32(p + kSegmentNumberAt));
  header.HeaderFlags = p[kHeaderFlagsAt];
  std::memcpy(header.Totals.Bytes.data(), p + kTotalsAt, kTotalsSize);
  std::memcpy(header.SegmentTotals.Bytes.data(), p + kSegmentTotalsAt, kTotalsSize);
  std::memcpy(header.UserData.data(), p + kUserDataAt, kUserDataSize);
  std::memcpy(header.Reserved.data(), p + kReservedAt, kReservedSize);
  return GetInt32(p + kCommentLengthAt);
}

namespace {
// These marker bytes tell a sealed Reserved area from a zero one, which yields no digest.
constexpr uint8_t kSegmentSealMarker[4] = {'Q', 'S', 'D', '1'};
constexpr size_t kSegmentDigestAt = sizeof kSegmentSealMarker;
// The 4-byte marker plus the 32-byte digest must fit in the 64 reserved bytes.
static_assert(kSegmentDigestAt + sizeof(os::Sha256Digest) <= kReservedSize);
}  // namespace

bool TArchiveHeader::HasNextSegmentDigest() const {
  return std::memcmp(Reserved.data(), kSegmentSealMarker, sizeof kSegmentSealMarker) == 0;
}

os::Sha256Digest TArchiveHeader::NextSegmentDigest() const {
  os::Sha256Digest digest{};
  // Without the marker the returned digest stays all zero.
  if (HasNextSegmentDigest()) std::memcpy(digest.data(), Reserved.data() + kSegmentDigestAt, digest.size());
  return digest;
}

void TArchiveHeader::SetNextSegmentDigest(const os::Sha256Digest& digest) {
  // Clearing first leaves every byte after the digest zero, whatever Reserved held before.
  Reserved.fill(0);
  std::memcpy(Reserved.data(), kSegmentSealMarker, sizeof kSegmentSealMarker);
  std::memcpy(Reserved.data() + kSegmentDigestAt, digest.data(), digest.size());
}

std::vector<uint8_t> SerializeHeader(const TArchiveHeader& header) {
  uint8_t p[kHeaderFixedSize] = {};
  std::memcpy(p, header.ApplicationData.data(), kApplicationDataSize);
  PutInt32(p + kSignatureAt, header.Signature);
  PutInt32(p + kVersionAt, header.Version);
  PutInt32(p + kArchiveIdAt, header.ArchiveId);
  PutInt32(p + kBlockSizeAt, header.BlockSize);
  PutInt32(p + kSegmentSizeAt, header.SegmentSize);
  // The 16-bit SegmentNumber is widened back to the 4-byte on-disk field, with its upper bytes
  // zero.
  PutInt32(p + kSegmentNumberAt, header.SegmentNumber);
  p[kHeaderFlagsAt] = header.HeaderFlags;
  std::memcpy(p + kTotalsAt, header.Totals.Bytes.data(), kTotalsSize);
  std::memcpy(p + kSegmentTotalsAt, header.SegmentTotals.Bytes.data(), kTotalsSize);
  std::memcpy(p + kUserDataAt, header.UserData.data(), kUserDataSize);
  std::memcpy(p + kReservedAt, header.Reserved.data(), kReservedSize);
  PutInt32(p + kCommentLengthAt, static_cast<int32_t>(header.Comment.size()));
  // The comment follows the 325 fixed bytes, so a 3-character comment gives a 328-byte header.
  std::vector<uint8_t> out(kHeaderFixedSize + header.Comment.size());
  std::memcpy(out.data(), p, kHeaderFixedSize);
  if (!header.Comment.empty()) std::memcpy(out.data() + kHeaderFixedSize, header.Comment.data(), header.Comment.size());
  return out;
}

int32_t ParseEntryNameLength(const uint8_t* p) { return GetInt32(p); }

// P points just past the name, because the field offsets count from the name's end.
void ParseEntryFields(const uint8_t* p, TFileEntry& entry) {
  entry.FileDate = DecodeExtended(p + kEntryDateAt);
  entry.Attributes = GetInt32(p + kEntryAttributesAt);
  entry.Segment = GetInt16(p + kEntrySegmentAt);
  entry.EntryOffset = GetInt32(p + kEntryEntryOffsetAt);
  entry.FileOffset = GetInt32(p + kEntryFileOffsetAt);
  entry.Flags = p[kEntryFlagsAt];
  entry.Size = GetInt32(p + kEntrySizeAt);
  entry.StoredSize = GetInt32(p + kEntryStoredSizeAt);
  entry.PartSize = GetInt32(p + kEntryPartSizeAt);
  entry.PartStoredSize = GetInt32(p + kEntryPartStoredSizeAt);
  entry.UserTag = p[kEntryUserTagAt];
}

std::vector<uint8_t> SerializeEntry(const TFileEntry& entry) {
  uint8_t p[kEntryFieldsSize] = {};
  EncodeExtended(entry.FileDate, p + kEntryDateAt);
  PutInt32(p + kEntryAttributesAt, entry.Attributes);
  // Segment's bits are written unsigned, and GetInt16 on reading restores the same signed value.
  PutUInt16(p + kEntrySegmentAt, static_cast<uint16_t>(entry.Segment));
  PutInt32(p + kEntryEntryOffsetAt, entry.EntryOffset);
  PutInt32(p + kEntryFileOffsetAt, entry.FileOffset);
  p[kEntryFlagsAt] = entry.Flags;
  PutInt32(p + kEntrySizeAt, entry.Size);
  PutInt32(p + kEntryStoredSizeAt, entry.StoredSize);
  PutInt32(p + kEntryPartSizeAt, entry.PartSize);
  PutInt32(p + kEntryPartStoredSizeAt, entry.PartStoredSize);
  p[kEntryUserTagAt] = entry.UserTag;
  // DiskSize is 46 plus the name length. The name "a.txt" gives 51 bytes: the length at 0..3, the
  // name at 4..8 and the fields at 9..50.
  std::vector<uint8_t> out(entry.DiskSize());
  PutInt32(out.data(), static_cast<int32_t>(entry.Name.size()));
  if (!entry.Name.empty()) std::memcpy(out.data() + kEntryNameAt, entry.Name.data(), entry.Name.size());
  std::memcpy(out.data() + kEntryNameAt + entry.Name.size(), p, sizeof p);
  return out;
}

BlockHeader ParseBlockHeader(const uint8_t* p) {
  // The sign of BlockLength marks a zlib or a raw block, and StoredLength gives its magnitude.
  return BlockHeader{GetInt32(p + kBlockLengthAt), GetUInt32(p + kBlockCheckAt)};
}

void SerializeBlockHeader(const BlockHeader& block, uint8_t* p) {
  PutInt32(p + kBlockLengthAt, block.BlockLength);
  PutUInt32(p + kBlockCheckAt, block.BlockCheck);
}

// The extension is compared after upper-casing, so "setup.Exe" matches too.
bool HasExeExtension(const std::string& fileName) { return os::UpperAscii(os::ExtractFileExt(fileName)) == ".EXE"; }

}  // namespace archive
