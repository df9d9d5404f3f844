// The trailer of a signed installer: found before the certificate table that the
// security directory names, through zero padding, and only when nothing can hide where
// the signature does not reach; program headers that do not hold together mean "not
// signed" and never a crash or a read outside the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "archive/format.h"
#include "archive/messages.h"
#include "archive/trailer.h"
#include "tests/unit/archive/archive_fixture.h"
#include "tests/unit/archive/signed_image.h"

namespace {

using namespace archive_test;
using signed_image::Put16;
using signed_image::Put32;

// A package on program headers (the stub), Tail bytes added after the trailer so that
// signing pads (Tail + 8 + padding is a multiple of 8 in the file).
std::string UnsignedPackage(const TempDir& dir, size_t tail, int32_t& archiveStart, bool pe32plus = true) {
  archive::ArchiveOptions options;
  const std::string headers = signed_image::ProgramHeaders(pe32plus);
  options.Stub.assign(headers.begin(), headers.end());
  options.PackagingBlock.assign(tail, 0x11);  // moves the trailer's end off the 8-byte grid
  const std::string path = dir / "PAQUETE.EXE";
  archiveStart = static_cast<int32_t>(WritePackage(path, {{"LEEME.TXT", "Hola"}}, options));
  return ReadFile(path);
}

archive::ReadAt Reader(const std::string& bytes) {
  return [&bytes](int64_t offset, uint8_t* dest, size_t count) {
    if (offset < 0 || offset > static_cast<int64_t>(bytes.size()) || count > bytes.size() - offset) return false;
    std::copy_n(bytes.data() + offset, count, dest);
    return true;
  };
}

TEST(SignedTrailer, FoundBeforeTheTableThroughEveryPadding) {
  TempDir dir;
  for (size_t tail = 0; tail < 8; ++tail) {
    for (bool pe32plus : {true, false}) {
      SCOPED_TRACE("tail " + std::to_string(tail) + (pe32plus ? " PE32+" : " PE32"));
      int32_t start = 0;
      const std::string unsigned_ = UnsignedPackage(dir, tail, start, pe32plus);
      const std::string path = dir / "FIRMADO.EXE";
      WriteFile(path, signed_image::Signed(unsigned_, 1536, pe32plus));
      const archive::TrailerLocation at = archive::ReadTrailerLocation(path);
      EXPECT_TRUE(at.Found);
      EXPECT_TRUE(at.Signed);
      EXPECT_EQ(at.ArchiveOffset, start);
      EXPECT_EQ(at.Position, static_cast<int64_t>(unsigned_.size()) - 8);
      EXPECT_TRUE(at.Certificates.Present);
      EXPECT_EQ(at.Certificates.Offset % 8, 0);
      EXPECT_EQ(at.Certificates.Offset - at.Position - 8, static_cast<int64_t>((8 - unsigned_.size() % 8) % 8));
      EXPECT_EQ(at.Certificates.Size, 1536);

      // The engine reads the signed package as it reads the unsigned one.
      archive::TExtractor x;
      x.SetFileName(path);
      x.SetStartOffset(archive::ReadArchiveOffset(path));
      x.Open();
      x.VerifyAll();
      EXPECT_EQ(x.OperationResult(), 1);
      x.Close();
    }
  }
}

TEST(SignedTrailer, UnsignedPackageKeepsItsTrailerAtTheEnd) {
  TempDir dir;
  int32_t start = 0;
  const std::string bytes = UnsignedPackage(dir, 3, start);
  const archive::TrailerLocation at = archive::ReadTrailerLocation(dir / "PAQUETE.EXE");
  EXPECT_TRUE(at.Found);
  EXPECT_FALSE(at.Certificates.Present);
  EXPECT_EQ(at.Position, static_cast<int64_t>(bytes.size()) - 8);
  EXPECT_EQ(at.ArchiveOffset, start);
}

// Each case damages a signed package's headers or padding; none may find a table or a
// trailer that is not there, and none may read outside the file. A directory that names a
// table that does not hold together leaves the file without a trailer.
TEST(SignedTrailer, MalformedHeadersFindNoTrailer) {
  TempDir dir;
  int32_t start = 0;
  const std::string good = signed_image::Signed(UnsignedPackage(dir, 5, start));  // 3 bytes of padding
  ASSERT_TRUE(archive::LocateTrailer(static_cast<int64_t>(good.size()), Reader(good)).Signed);
  const size_t entry = signed_image::SecurityEntry(true);
  const uint32_t table = archive::GetUInt32(reinterpret_cast<const uint8_t*>(&good[entry]));
  struct Case {
    const char* Name;
    std::function<void(std::string&)> Damage;
    bool Present;
  };
  const Case cases[] = {
      {"no MZ", [](std::string& b) { b[0] = 'X'; }, false},
      {"new header past the end", [](std::string& b) { Put32(b, 0x3C, 0xFFFFFFF0u); }, false},
      {"new header at the file's last bytes",
       [](std::string& b) { Put32(b, 0x3C, static_cast<uint32_t>(b.size() - 2)); }, false},
      {"no PE magic", [](std::string& b) { b[signed_image::kNewHeader + 2] = 'X'; }, false},
      {"unknown optional header", [](std::string& b) { Put16(b, signed_image::kOptional, 0x107); }, false},
      {"four directories only", [](std::string& b) { Put32(b, signed_image::DirectoryCountField(true), 4); }, false},
      {"optional header too short for the directory",
       [](std::string& b) { Put16(b, signed_image::kOptionalSizeField, 112 + 4 + 32); }, false},
      {"table past the end", [&](std::string& b) { Put32(b, entry + 4, 0xFFFFFFF0u); }, true},
      {"table one byte too long", [&](std::string& b) { Put32(b, entry + 4, 1537); }, true},
      {"table shorter than its header", [&](std::string& b) { Put32(b, entry + 4, 4); }, true},
      {"table inside the headers", [&](std::string& b) { Put32(b, entry, 64); }, true},
      {"padding not zero", [&](std::string& b) { b[table - 1] = 1; }, true},
      {"trailer not before the table",
       [&](std::string& b) {
         Put32(b, entry, table + 8);
         Put32(b, entry + 4, 1528);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string bytes = good;
    c.Damage(bytes);
    const std::string path = dir / "MAL.EXE";
    WriteFile(path, bytes);
    const archive::TrailerLocation at = archive::ReadTrailerLocation(path);
    EXPECT_EQ(at.Certificates.Present, c.Present);
    EXPECT_FALSE(at.Signed);
    EXPECT_FALSE(at.Found);
    EXPECT_EQ(at.ArchiveOffset, 0);
  }
}

// A signed package whose table is changed where the signature does not reach: only the
// shape signing writes is taken, anything else is a file without a trailer, which the
// engine refuses as it refuses a file with no archive.
TEST(SignedTrailer, OnlyOneCertificateEntryEndingTheFileIsSigned) {
  TempDir dir;
  int32_t start = 0;
  const std::string good = signed_image::Signed(UnsignedPackage(dir, 2, start));
  const size_t table = signed_image::TableOffset(good);
  int32_t otherStart = 0;
  const std::string other = UnsignedPackage(dir, 0, otherStart);
  const std::string otherArchive = other.substr(otherStart, other.size() - 8 - otherStart);
  const size_t segmentSize = start + archive::kSegmentSizeAt;
  const std::string padded = good.substr(0, table) + signed_image::CertificateEntry(1536, 5);
  struct Case {
    std::string Name;
    std::string Bytes;
    bool Signed;
  };
  std::vector<Case> cases = {
      {"as signed", good, true},
      {"signed data padded with zeros inside the entry", padded, true},
      {"entry ending inside the padding", padded, true},
      {"entry shorter than its signed data", good, false},
      {"entry revision 1", good, false},
      {"entry of another certificate type", good, false},
      {"signed data of no definite length", good, false},
      {"padding after the signed data not zero", padded, false},
      {"archive ending before the trailer", good, false},
      {"archive ending after the trailer", good, false},
  };
  Put32(cases[2].Bytes, table, 1531);
  Put32(cases[3].Bytes, table, 1528);
  Put16(cases[4].Bytes, table + 4, 0x0100);
  Put16(cases[5].Bytes, table + 6, 0x0001);
  cases[6].Bytes[table + 9] = '\x80';
  cases[7].Bytes[table + 1533] = 1;
  Put32(cases[8].Bytes, segmentSize, signed_image::Get32(good, segmentSize) - 1);
  Put32(cases[9].Bytes, segmentSize, signed_image::Get32(good, segmentSize) + 1);
  for (signed_image::Tamper kind : signed_image::kTampers)
    cases.push_back({signed_image::TamperName(kind), signed_image::Tampered(good, kind, otherArchive), false});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = dir / "FIRMADO.EXE";
    WriteFile(path, c.Bytes);
    const archive::TrailerLocation at = archive::ReadTrailerLocation(path);
    EXPECT_TRUE(at.Certificates.Present);
    EXPECT_EQ(at.Signed, c.Signed);
    EXPECT_EQ(at.Found, c.Signed);
    EXPECT_EQ(at.ArchiveOffset, c.Signed ? start : 0);
    archive::TExtractor x;
    x.SetFileName(path);
    x.SetStartOffset(archive::ReadArchiveOffset(path));
    if (c.Signed) {
      x.Open();
      x.VerifyAll();
      EXPECT_EQ(x.OperationResult(), 1);
    } else {
      EXPECT_EQ(FailureText([&] { x.Open(); }), archive::FormatText(archive::TMessages().BadSignature, {path}));
    }
  }
}

}  // namespace
