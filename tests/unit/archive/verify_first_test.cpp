// VerifyBeforeWriting: an extraction checks every block of a segment before it writes any
// file that starts there (a package of one segment: before its first write), inside its
// own operation, and a damaged package fails there with the texts a damaged block gives
// while extracting.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "archive/exceptions.h"
#include "archive/trailer.h"
#include "os/fs.h"
#include "tests/unit/archive/archive_fixture.h"

namespace {

using namespace archive_test;

const char kBadCRC[] = "CRC incorrecto: los datos dentro del archivo estan corrompidos";

class VerifyFirst : public ::testing::Test {
 protected:
  void Prepare(const archive::ArchiveOptions& options,
               const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files = Files()) {
    // A package name with "-digits": its segment 1 is not named by the segments' rule.
    package_ = dir_ / "INSTALAR-1005.EXE";
    segments_ = WriteFiles(package_, files, options).Files;
    log_.Attach(x_);
    x_.SetFileName(package_);
    x_.SetStartOffset(archive::ReadArchiveOffset(package_));
    x_.SetRestoreAction(archive::raOverwrite);
    x_.SetExtractPath(dest());
    x_.SetVerifyBeforeWriting(true);
  }
  static std::vector<std::pair<std::string, std::vector<uint8_t>>> Files() {
    return {{"a.txt", Bytes("primero")}, {"grande.bin", NoiseContent(20000, 11)}, {"z.txt", TextContent(30000, 4)}};
  }
  // Flips a byte of the stored data of the last file's last block.
  void DamageLastBlock() {
    const std::string last = segments_.back();
    const int64_t end = static_cast<int64_t>(ReadFile(last).size()) - (last == package_ ? 8 : 0);
    PatchFile(last, end - 3, {0x5A});
  }
  std::string dest() const { return dir_ / "DESTINO"; }

  TempDir dir_;
  std::string package_;
  std::vector<std::string> segments_;
  EventLog log_;
  archive::TExtractor x_;
};

TEST_F(VerifyFirst, DamagedPackageWritesNothingInOneOperation) {
  archive::ArchiveOptions options;
  options.BlockSize = 4096;
  Prepare(options);
  DamageLastBlock();
  std::vector<std::string> errors;
  x_.OnError = [&](archive::TObject*, const Exception& e, const archive::TFileEntry& entry,
                   archive::TErrorAction& action) {
    errors.push_back(entry.Name + ": " + e.Message);
    EXPECT_NE(dynamic_cast<const archive::EArchiverBadCRC*>(&e), nullptr);
    action = archive::eaAbort;
  };
  x_.Open();
  EXPECT_THROW(x_.ExtractAll(), EAbort);
  EXPECT_EQ(errors, std::vector<std::string>{std::string("z.txt: ") + kBadCRC});
  EXPECT_EQ(x_.OperationResult(), -1);
  EXPECT_FALSE(os::EntryExists(dest())) << "nothing is written, not even the folder";
  EXPECT_EQ(log_.Count("extract "), 0u);
  EXPECT_EQ(log_.Count("start"), 1u);
  EXPECT_EQ(log_.Count("finish"), 1u);
  x_.Close();
}

// Twelve one-block files over segments of a few files each, a file's first segment by name.
class VerifySegments : public VerifyFirst {
 protected:
  void SetUp() override {
    for (int i = 0; i < 12; ++i) files_.emplace_back("f" + std::to_string(10 + i) + ".bin", NoiseContent(1500, 20 + i));
    archive::ArchiveOptions options;
    options.BlockSize = 4096;
    options.SegmentSize = 5000;
    // Unsealed, as packages were before the seals: a damaged segment is found by its
    // blocks (a sealed one is refused whole when it is opened, tests/unit/archive/seal_test.cpp).
    options.SealSegments = false;
    Prepare(options, files_);
    x_.OnEnumeration = [this](archive::TObject*, const archive::TFileEntry& e) { firstSegment_[e.Name] = e.Segment; };
    x_.Open();
    x_.Enumerate();
    x_.Close();
    x_.SetFileName(package_);  // the walk left it at the last segment's
    log_.Attach(x_);
    log_.Events.clear();
    ASSERT_GE(segments_.size(), 3u);
    ASSERT_EQ(firstSegment_.size(), files_.size());
  }
  // Whether the extracted file holds the content (a mismatch of noise is not printed).
  bool Extracted(const std::string& name, const std::vector<uint8_t>& content) const {
    return ReadFile(dest() + "\\" + name) == std::string(content.begin(), content.end());
  }
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files_;
  std::map<std::string, int> firstSegment_;
};

// A damaged last segment fails before any file that starts in it is written; the files of
// the segments already checked were staged and, the extraction failing, are never put in
// place.
TEST_F(VerifySegments, EachSegmentIsCheckedBeforeItsFilesAreWritten) {
  DamageLastBlock();
  const int last = static_cast<int>(segments_.size());
  ASSERT_EQ(firstSegment_[files_.back().first], last);
  ASSERT_EQ(firstSegment_[files_[files_.size() - 2].first], last) << "another file starts in the damaged segment";
  std::vector<std::string> errors;
  x_.OnError = [&](archive::TObject*, const Exception& e, const archive::TFileEntry& entry,
                   archive::TErrorAction& action) {
    errors.push_back(entry.Name + ": " + e.Message);
    action = archive::eaAbort;
  };
  x_.Open();
  EXPECT_THROW(x_.ExtractAll(), EAbort);
  EXPECT_EQ(errors, std::vector<std::string>{files_.back().first + ": " + kBadCRC});
  EXPECT_EQ(x_.OperationResult(), -1);
  for (const auto& [name, content] : files_) EXPECT_FALSE(os::EntryExists(dest() + "\\" + name)) << name;
  EXPECT_FALSE(os::EntryExists(dest())) << "the folder this run created is removed again";
  EXPECT_EQ(log_.Count("start"), 1u);
  EXPECT_EQ(log_.Count("finish"), 1u);
  x_.Close();
}

// Segments that are not where their names say are asked for once each: the check of a
// segment and its extraction read the same file.
TEST_F(VerifySegments, ALocatedSegmentIsAskedForOnce) {
  std::map<int, std::string> moved;
  for (size_t k = 1; k < segments_.size(); ++k) {
    moved[static_cast<int>(k) + 1] = dir_ / ("MOVIDO." + std::to_string(k + 1));
    ASSERT_TRUE(os::RenameFile(segments_[k], moved[static_cast<int>(k) + 1]));
  }
  std::map<int, int> asked;
  x_.OnLocateSegment = [&](archive::TObject*, int segment, std::string& name) {
    ++asked[segment];
    name = moved.at(segment);
  };
  x_.Open();
  x_.ExtractAll();
  EXPECT_EQ(x_.OperationResult(), 1);
  for (const auto& [segment, name] : moved) EXPECT_EQ(asked[segment], 1) << "segment " << segment;
  for (const auto& [name, content] : files_) EXPECT_TRUE(Extracted(name, content)) << name;
  x_.Close();
}

TEST_F(VerifyFirst, SoundPackageExtractsAsWithoutTheCheck) {
  archive::ArchiveOptions options;
  options.SegmentSize = 9000;
  options.BlockSize = 4096;
  options.Key = "clave-de-prueba";
  Prepare(options);
  int prompts = 0;
  x_.OnRequestCryptKey = [&](archive::TObject*, std::string& key) {
    ++prompts;
    key = "clave-de-prueba";
  };
  x_.Open();
  x_.ExtractAll();
  EXPECT_EQ(x_.OperationResult(), 1);
  EXPECT_EQ(prompts, 1) << "the check and the extraction are one operation";
  EXPECT_EQ(log_.Count("start"), 1u);
  EXPECT_EQ(log_.Count("finish"), 1u);
  EXPECT_EQ(log_.Progress.back(), 100);
  for (const auto& [name, content] : Files())
    EXPECT_EQ(ReadFile(dest() + "\\" + name), std::string(content.begin(), content.end())) << name;
  x_.Close();
}

// One-block files are checked several at a time; each damaged one still fails for its
// own entry, in the package's order, and an answer that stops at the first writes nothing.
TEST_F(VerifyFirst, DamagedOneBlockFilesFailForTheirOwnEntries) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (int i = 0; i < 12; ++i) files.emplace_back("f" + std::to_string(10 + i) + ".bin", NoiseContent(1500, 40 + i));
  const std::vector<std::string> damaged = {"f12.bin", "f16.bin", "f21.bin"};
  for (const archive::TErrorAction action : {archive::eaContinue, archive::eaAbort}) {
    SCOPED_TRACE(action == archive::eaContinue ? "continue" : "abort");
    testing_support::RemoveTree(dest());
    Prepare(archive::ArchiveOptions(), files);
    // Noise is stored as it is: a file's bytes are found in the package and one is flipped.
    const std::string package = ReadFile(package_);
    for (const auto& [name, content] : files) {
      if (std::find(damaged.begin(), damaged.end(), name) == damaged.end()) continue;
      const size_t at = package.find(std::string(content.begin(), content.begin() + 64));
      ASSERT_NE(at, std::string::npos) << name;
      PatchFile(package_, static_cast<int64_t>(at) + 700, {static_cast<uint8_t>(content[700] ^ 0x5A)});
    }
    std::vector<std::string> errors;
    x_.OnError = [&](archive::TObject*, const Exception& e, const archive::TFileEntry& entry,
                     archive::TErrorAction& answer) {
      errors.push_back(entry.Name);
      EXPECT_EQ(e.Message, kBadCRC);
      answer = action;
    };
    x_.Open();
    if (action == archive::eaAbort) {
      EXPECT_THROW(x_.ExtractAll(), EAbort);
      EXPECT_EQ(errors, std::vector<std::string>{"f12.bin"});
      EXPECT_FALSE(os::EntryExists(dest()));
    } else {
      x_.ExtractAll();
      std::vector<std::string> twice = damaged;
      twice.insert(twice.end(), damaged.begin(), damaged.end());
      EXPECT_EQ(errors, twice) << "the check, then the extraction";
      for (const auto& [name, content] : files) {
        const bool bad = std::find(damaged.begin(), damaged.end(), name) != damaged.end();
        if (bad) {
          EXPECT_FALSE(os::EntryExists(dest() + "\\" + name)) << name;
        } else {
          EXPECT_EQ(ReadFile(dest() + "\\" + name), std::string(content.begin(), content.end())) << name;
        }
      }
    }
    x_.Close();
  }
}

// An answer that goes on skips the damaged entry in the check; the extraction then writes
// the others and meets the damage again.
TEST_F(VerifyFirst, ContinuingPastTheDamageExtractsTheRest) {
  Prepare(archive::ArchiveOptions());
  DamageLastBlock();
  int errors = 0;
  x_.OnError = [&](archive::TObject*, const Exception&, const archive::TFileEntry& entry,
                   archive::TErrorAction& action) {
    ++errors;
    EXPECT_EQ(entry.Name, "z.txt");
    action = archive::eaContinue;
  };
  x_.Open();
  x_.ExtractAll();
  EXPECT_EQ(errors, 2);
  EXPECT_EQ(x_.OperationResult(), 1);
  EXPECT_EQ(ReadFile(dest() + "\\a.txt"), "primero");
  x_.Close();
}

}  // namespace
