// The trailer and the archive header: the input is an installer file (image, archive,
// trailer) or an archive alone. It is read as the installer reads its own file at
// start-up: ReadArchiveOffset, then Open and Close of the extractor with the header's
// fields read back for the announcement. The header's byte parsers, the Real48 and
// Extended decoders and the writer's serializer are checked against each other on the
// input's first bytes.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "archive/extractor.h"
#include "archive/format.h"
#include "archive/reals.h"
#include "archive/trailer.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/package_files.h"
#include "fuzz/scratch_folder.h"
#include "os/errors.h"

namespace {

// Decoding a Real48 is exact, so encoding the value gives the bytes back (a zero exponent
// byte means 0 whatever the other bytes hold).
void CheckReal48(const uint8_t* p) {
  const double value = archive::DecodeReal48(p);
  if (p[0] == 0) {
    FUZZ_CHECK(value == 0);
    return;
  }
  uint8_t again[6];
  archive::EncodeReal48(value, again);
  FUZZ_CHECK(std::memcmp(again, p, 6) == 0);
}

// An Extended is rounded to a double once: the double's Extended form decodes to itself.
void CheckExtended(const uint8_t* p) {
  const double value = archive::DecodeExtended(p);
  uint8_t again[10];
  archive::EncodeExtended(value, again);
  const double back = archive::DecodeExtended(again);
  FUZZ_CHECK(std::bit_cast<uint64_t>(back) == std::bit_cast<uint64_t>(value) ||
             (std::isnan(back) && std::isnan(value)));
}

void ReadFields(const archive::TArchiveHeader& header) {
  FUZZ_CHECK(header.ProgramCode().size() <= 17);
  FUZZ_CHECK(header.PackageCode().size() <= 20);
  FUZZ_CHECK(header.UserText().size() <= 41);
  FUZZ_CHECK(header.TargetModule().size() <= 20);
  header.ProgramVersion();
  header.UpdateMarker();
  // Every date word but the undated zero is a day of the window and packs back the same.
  const archive::ProgramDateParts date = archive::DecodeProgramDate(header.ProgramDate());
  if (header.ProgramDate() != 0)
    FUZZ_CHECK(archive::EncodeProgramDate(date.Day, date.Month, date.Year) == header.ProgramDate());
  header.PackageDate();
  header.UserValue();
  for (const archive::TTotals* totals : {&header.Totals, &header.SegmentTotals}) {
    totals->FileCount();
    totals->TotalSize();
    totals->TotalStoredSize();
    CheckExtended(totals->Bytes.data() + archive::kTotalsSizeAt);
    CheckExtended(totals->Bytes.data() + archive::kTotalsStoredSizeAt);
  }
  CheckReal48(header.ApplicationData.data() + 32);
}

// The reader's fields written back by the writer's serializer give the input's bytes
// (SegmentNumber keeps its low 16 bits only).
void CheckParsers(const uint8_t* data, size_t size) {
  if (size < archive::kHeaderFixedSize) return;
  archive::TArchiveHeader header;
  archive::ParseHeaderLead(data, header);
  const int32_t commentLength = archive::ParseHeaderBody(data, header);
  const size_t available = size - archive::kHeaderFixedSize;
  const size_t comment = commentLength < 0 ? 0 : std::min<size_t>(static_cast<size_t>(commentLength), available);
  header.Comment.assign(reinterpret_cast<const char*>(data) + archive::kHeaderFixedSize, comment);
  ReadFields(header);
  const std::vector<uint8_t> bytes = archive::SerializeHeader(header);
  FUZZ_CHECK(bytes.size() == archive::kHeaderFixedSize + comment);
  constexpr size_t kSegmentNumberEnd = archive::kSegmentNumberAt + 2;  // its high word is written as zeros
  constexpr size_t kFlagsAt = archive::kHeaderFlagsAt;
  FUZZ_CHECK(std::memcmp(bytes.data(), data, kSegmentNumberEnd) == 0);
  FUZZ_CHECK(bytes[kSegmentNumberEnd] == 0 && bytes[kSegmentNumberEnd + 1] == 0);
  FUZZ_CHECK(std::memcmp(bytes.data() + kFlagsAt, data + kFlagsAt, archive::kCommentLengthAt - kFlagsAt) == 0);
  FUZZ_CHECK(std::memcmp(bytes.data() + archive::kHeaderFixedSize, data + archive::kHeaderFixedSize, comment) == 0);
}

void OpenAndClose(const std::string& file) {
  archive::TExtractor extractor;
  extractor.SetFileName(file);
  try {
    extractor.SetStartOffset(archive::ReadArchiveOffset(file));
    extractor.Open();
    ReadFields(extractor.Header());
    extractor.Close();
  } catch (const Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckParsers(data, size);
  auto& scratch = fuzz::ScratchFolder::Instance();
  scratch.Empty();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  scratch.Write(fuzz::PackageFileName(0), bytes);
  OpenAndClose(scratch.PathOf(fuzz::PackageFileName(0)));
  FUZZ_CHECK(scratch.Read(fuzz::PackageFileName(0)) == bytes);
  FUZZ_CHECK(fuzz::ScratchFolder::Names(scratch.Temp()).empty());
  return 0;
}
