// The seals of a split package: each segment's header holds the SHA-256 of the next
// segment's whole file, so the first file (the one a signature covers) binds them all. A
// later segment that does not match is refused as not being the wanted segment when it
// is opened, before anything of it is read; packages without seals read as before.
#include <gtest/gtest.h>

#include <map>

#include "archive/format.h"
#include "archive/trailer.h"
#include "os/fs.h"
#include "os/sha256.h"
#include "tests/unit/archive/archive_fixture.h"

namespace {

using namespace archive_test;

using Files = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// Four files of raw (incompressible) blocks over several segments; Seed changes the
// content and keeps the layout, so two packages of one ArchiveId have interchangeable
// segment files.
Files Contents(uint32_t seed) {
  return {{"a.txt", NoiseContent(300, seed)},
          {"b.bin", NoiseContent(7000, seed + 1)},
          {"c.bin", NoiseContent(6000, seed + 2)},
          {"d.bin", NoiseContent(5000, seed + 3)}};
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class Seals : public ::testing::Test {
 protected:
  std::vector<std::string> Write(const std::string& name, uint32_t seed, bool sealed = true) {
    archive::ArchiveOptions options;
    options.ArchiveId = 4242;
    options.BlockSize = 4096;
    options.SegmentSize = 6000;
    options.SealSegments = sealed;
    return WriteFiles(dir_ / name, Contents(seed), options).Files;
  }
  // An extractor as the installer sets it up, a failure leaving ExtractAll.
  void Prepare(archive::TExtractor& x, const std::string& first) {
    x.SetFileName(first);
    x.SetStartOffset(archive::ReadArchiveOffset(first));
    x.SetExtractPath(dir_ / "dest");
    x.SetRestoreAction(archive::raOverwrite);
    x.SetVerifyBeforeWriting(true);
    x.SetErrorAction(archive::eaAbort);
  }
  std::map<std::string, int> FirstSegments(const std::string& first) {
    std::map<std::string, int> segments;
    archive::TExtractor x;
    Prepare(x, first);
    x.OnEnumeration = [&](archive::TObject*, const archive::TFileEntry& e) { segments[e.Name] = e.Segment; };
    x.Open();
    x.Enumerate();
    return segments;
  }

  TempDir dir_;
};

TEST_F(Seals, EachHeaderSealsTheNextSegmentFile) {
  const std::vector<std::string> files = Write("DATOS.EXE", 1);
  ASSERT_GE(files.size(), 3u);
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    const std::string bytes = ReadFile(files[i]);
    const int64_t start = i == 0 ? archive::ReadArchiveOffset(files[0]) : 0;
    const std::string reserved = bytes.substr(start + archive::kReservedAt, archive::kReservedSize);
    std::string expected(archive::kReservedSize, '\0');
    if (i + 1 < files.size()) {
      const std::string next = ReadFile(files[i + 1]);
      os::Sha256 hasher;
      hasher.Update(next.data(), next.size());
      const os::Sha256Digest digest = hasher.Finish();
      expected.replace(0, 4, "QSD1");
      expected.replace(4, digest.size(), std::string(digest.begin(), digest.end()));
    }
    EXPECT_EQ(reserved, expected);
  }

  archive::TExtractor x;
  Prepare(x, files[0]);
  x.Open();
  x.ExtractAll();
  EXPECT_EQ(x.OperationResult(), 1);
  EXPECT_TRUE(x.SegmentsSealed());
  EXPECT_EQ(x.LastSegmentChecked(), static_cast<int>(files.size()));
  for (const auto& [name, content] : Contents(1)) EXPECT_EQ(ReadFile(dir_ / ("dest\\" + name)), Text(content)) << name;
}

// A later segment replaced or changed: refused when it is opened, before any file that
// starts in it (or continues into it) is written; nothing of the other package lands.
TEST_F(Seals, SegmentThatDoesNotMatchItsSealIsRefused) {
  const std::vector<std::string> files = Write("DATOS.EXE", 1);
  const std::vector<std::string> foreign = Write("OTRO.EXE", 50);
  ASSERT_EQ(files.size(), foreign.size());
  const std::string original1 = ReadFile(files[1]), original2 = ReadFile(files[2]);
  const std::map<std::string, int> firstSegments = FirstSegments(files[0]);
  struct Case {
    const char* Name;
    std::function<void()> Tamper;
    int Segment;  // the one refused
  };
  const Case cases[] = {
      {"segment 2 of another package with the same ArchiveId", [&] { WriteFile(files[1], ReadFile(foreign[1])); }, 2},
      {"one byte of segment 2's data changed",
       [&] {
         std::string bytes = original1;
         bytes[bytes.size() - 10] ^= 0x01;
         WriteFile(files[1], bytes);
       },
       2},
      {"segment 3 of another package", [&] { WriteFile(files[2], ReadFile(foreign[2])); }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(files[1], original1);
    WriteFile(files[2], original2);
    c.Tamper();
    os::RemoveDir(dir_ / "dest");  // files of the case before are removed below
    archive::TExtractor x;
    Prepare(x, files[0]);
    x.Open();
    EXPECT_EQ(FailureText([&] { x.ExtractAll(); }),
              archive::FormatText(x.Messages().WrongSegment, {int64_t{c.Segment}, std::string("DATOS")}));
    EXPECT_EQ(x.LastSegmentChecked(), c.Segment == 2 ? 0 : c.Segment - 1);  // the first is trusted, not checked
    for (const auto& [name, content] : Contents(1)) {
      const std::string path = dir_ / ("dest\\" + name);
      if (!os::FileExists(path)) continue;
      EXPECT_LT(firstSegments.at(name), c.Segment) << name;
      EXPECT_EQ(ReadFile(path), Text(content)) << name;
      os::DeleteFile(path);
    }
  }
}

// Packages written before the seals (Reserved zero) read as they always did, a foreign
// segment of the same ArchiveId included: only the first file's seal makes the rule.
TEST_F(Seals, PackagesWithoutSealsReadAsBefore) {
  const std::vector<std::string> files = Write("DATOS.EXE", 1, false);
  const std::vector<std::string> foreign = Write("OTRO.EXE", 50, false);
  for (const std::string& file : files) {
    const std::string bytes = ReadFile(file);
    const int64_t start = file == files[0] ? archive::ReadArchiveOffset(files[0]) : 0;
    EXPECT_EQ(bytes.substr(start + archive::kReservedAt, archive::kReservedSize),
              std::string(archive::kReservedSize, '\0'));
  }
  WriteFile(files.back(), ReadFile(foreign.back()));
  archive::TExtractor x;
  Prepare(x, files[0]);
  x.Open();
  x.VerifyAll();
  EXPECT_EQ(x.OperationResult(), 1);
  EXPECT_FALSE(x.SegmentsSealed());
  EXPECT_EQ(x.LastSegmentChecked(), 0);
}

}  // namespace
