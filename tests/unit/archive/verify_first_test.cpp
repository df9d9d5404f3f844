// VerifyBeforeWriting: an extraction checks every block of the package (all segments)
// before its first write, inside its own operation, and a damaged package fails there
// with the texts a damaged block gives while extracting.
#include <gtest/gtest.h>

#include "archive/exceptions.h"
#include "archive/trailer.h"
#include "os/fs.h"
#include "tests/unit/archive/archive_fixture.h"

namespace {

using namespace archive_test;

const char kBadCRC[] = "CRC incorrecto: los datos dentro del archivo estan corrompidos";

class VerifyFirst : public ::testing::Test {
 protected:
  void Prepare(const archive::TArchiveOptions& options) {
    // A package name with "-digits": its segment 1 is not named by the segments' rule.
    package_ = dir_ / "INSTALAR-1005.EXE";
    archive::TArchiveWriter writer(package_, options);
    archive::TEntryOptions entry;
    entry.FileDate = ReferenceFileDate();
    for (const auto& [name, content] : Files()) {
      entry.Name = name;
      writer.AddData(entry, content);
    }
    writer.Finish();
    segments_ = writer.SegmentFiles();
    log_.Attach(x_);
    x_.SetFileName(package_);
    x_.SetStartOffset(ReadArchiveOffset(package_));
    x_.SetRestoreAction(raOverwrite);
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
  TEventLog log_;
  TExtractor x_;
};

TEST_F(VerifyFirst, DamagedPackageWritesNothingInOneOperation) {
  struct Case {
    const char* Name;
    int64_t SegmentSize;
  };
  for (const Case c : {Case{"one segment", 0}, Case{"segments", 9000}}) {
    SCOPED_TRACE(c.Name);
    archive::TArchiveOptions options;
    options.BlockSize = 4096;
    options.SegmentSize = c.SegmentSize;
    Prepare(options);
    ASSERT_EQ(segments_.size() > 1, c.SegmentSize != 0);
    DamageLastBlock();
    std::vector<std::string> errors;
    x_.OnError = [&](TObject*, const Exception& e, const TFileEntry& entry, TErrorAction& action) {
      errors.push_back(entry.Name + ": " + e.Message);
      EXPECT_NE(dynamic_cast<const EArchiverBadCRC*>(&e), nullptr);
      action = eaAbort;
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
    log_.Events.clear();
  }
}

TEST_F(VerifyFirst, SoundPackageExtractsAsWithoutTheCheck) {
  archive::TArchiveOptions options;
  options.SegmentSize = 9000;
  options.BlockSize = 4096;
  options.Key = "clave-de-prueba";
  Prepare(options);
  int prompts = 0;
  x_.OnRequestCryptKey = [&](TObject*, std::string& key) {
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

// An answer that goes on skips the damaged entry in the check; the extraction then writes
// the others and meets the damage again.
TEST_F(VerifyFirst, ContinuingPastTheDamageExtractsTheRest) {
  Prepare(archive::TArchiveOptions());
  DamageLastBlock();
  int errors = 0;
  x_.OnError = [&](TObject*, const Exception&, const TFileEntry& entry, TErrorAction& action) {
    ++errors;
    EXPECT_EQ(entry.Name, "z.txt");
    action = eaContinue;
  };
  x_.Open();
  x_.ExtractAll();
  EXPECT_EQ(errors, 2);
  EXPECT_EQ(x_.OperationResult(), 1);
  EXPECT_EQ(ReadFile(dest() + "\\a.txt"), "primero");
  x_.Close();
}

}  // namespace
