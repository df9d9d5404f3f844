// The writer reproduces the layout of the product's reference package byte for byte: the
// worked walk is followed here over the raw bytes, independently of the extractor.
#include <gtest/gtest.h>

#include "archive/byte_io.h"
#include "archive/checksum.h"
#include "archive/reals.h"
#include "archive/trailer.h"
#include "tests/unit/archive/archive_fixture.h"

namespace {

using namespace archive_test;
using archive::GetInt32;
using archive::GetUInt32;

std::string Hex(const std::string& bytes, size_t at, size_t n) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    uint8_t b = static_cast<uint8_t>(bytes[at + i]);
    if (i) out += ' ';
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

TEST(ReferenceWalk, WriterProducesTheLayoutOfTheProductsPackages) {
  TempDir dir;
  const std::string path = dir / "INSTALAR.EXE";
  const int64_t S = WriteReferencePackage(path);
  const std::string file = ReadFile(path);
  const auto* p = reinterpret_cast<const uint8_t*>(file.data());
  ASSERT_EQ(S, 4096 + 477);  // stub image, packaging block

  // Trailer: magic, then the archive start.
  EXPECT_EQ(Hex(file, file.size() - 8, 4), "15 CD 5B 07");
  EXPECT_EQ(GetInt32(p + file.size() - 4), S);
  EXPECT_EQ(archive::ReadArchiveOffset(path), S);

  // ApplicationData: "AEAT-390" at 14, Real48 1.2 at 32, date word at 43.
  EXPECT_EQ(Hex(file, S + 14, 9), "08 41 45 41 54 2D 33 39 30");
  EXPECT_EQ(Hex(file, S + 32, 6), "81 9A 99 99 99 19");
  EXPECT_EQ(Hex(file, S + 43, 2), "35 E2");
  // Signature, Version, ArchiveId, BlockSize.
  EXPECT_EQ(Hex(file, S + 52, 16), "38 12 00 00 01 00 00 00 76 7B 9F 01 00 00 01 00");
  const int32_t segmentSize = GetInt32(p + S + 68);
  EXPECT_EQ(S + segmentSize + 8, static_cast<int64_t>(file.size()));  // the trailer follows at once
  EXPECT_EQ(Hex(file, S + 72, 5), "01 00 00 00 12");                  // segment 1, flags 12
  // Totals: 5 files, 1455993 bytes; SegmentTotals equal.
  EXPECT_EQ(Hex(file, S + 77, 14), "05 00 00 00 00 00 00 00 00 C8 BB B1 13 40");
  EXPECT_EQ(file.substr(S + 77, 24), file.substr(S + 101, 24));
  EXPECT_EQ(Hex(file, S + 125, 12), "0B 41 45 41 54 2D 33 39 30 2D 31 32");  // package code
  EXPECT_EQ(file.substr(S + 257, 64), std::string(64, '\0'));
  EXPECT_EQ(Hex(file, S + 321, 4), "00 00 00 00");  // no comment

  // The entries, back to back; each offset follows from the sizes before it.
  const std::vector<ReferenceFile> files = ReferenceFiles();
  int64_t at = S + 325;
  int blocks = 0, rawBlocks = 0;
  double stored = 0;
  for (const ReferenceFile& f : files) {
    SCOPED_TRACE(f.Name);
    const int32_t n = GetInt32(p + at);
    ASSERT_EQ(file.substr(at + 4, n), f.Name);
    const int64_t fields = at + 4 + n;
    EXPECT_EQ(Hex(file, fields, 10), "00 20 01 DF BC 7E 44 A1 0E 40");
    EXPECT_EQ(GetInt32(p + fields + 10), f.Attributes);
    EXPECT_EQ(Hex(file, fields + 14, 2), "01 00");
    EXPECT_EQ(GetInt32(p + fields + 16), at - S);  // EntryOffset
    EXPECT_EQ(GetInt32(p + fields + 20), 0);       // FileOffset
    EXPECT_EQ(p[fields + 24], 0x05);               // bits 0 and 2
    EXPECT_EQ(GetInt32(p + fields + 25), static_cast<int32_t>(f.Content.size()));
    EXPECT_EQ(GetInt32(p + fields + 33), static_cast<int32_t>(f.Content.size()));
    const int32_t partStored = GetInt32(p + fields + 37);
    EXPECT_EQ(GetInt32(p + fields + 29), partStored);
    EXPECT_EQ(p[fields + 41], 'R');
    // The blocks fill PartStoredSize exactly, each a checked zlib stream or raw bytes.
    int64_t block = fields + 42, end = block + partStored;
    while (block < end) {
      const int32_t length = GetInt32(p + block);
      const int32_t storedLength = length < 0 ? -length : length;
      EXPECT_EQ(GetUInt32(p + block + 4), archive::BlockChecksum(p + block + 8, storedLength));
      if (length >= 0) {
        EXPECT_EQ(Hex(file, block + 8, 2), "78 DA");
      } else {
        ++rawBlocks;
      }
      stored += 8 + storedLength;
      block += 8 + storedLength;
      ++blocks;
    }
    EXPECT_EQ(block, end);
    at = end;
  }
  EXPECT_EQ(at, S + segmentSize);
  EXPECT_EQ(blocks, 25);
  EXPECT_EQ(rawBlocks, 10);  // iva.jar does not compress
  EXPECT_EQ(archive::DecodeExtended(p + S + 77 + 14), stored);
  // The first entry holds its file in one block: PartStoredSize = 8 + BlockLength.
  EXPECT_EQ(GetInt32(p + S + 325 + 4 + 23 + 37), 8 + GetInt32(p + S + 325 + 4 + 23 + 42));
}

}  // namespace
