// The blocks of a file are read in batches and their checksums computed together: a
// damaged block anywhere in a batch (first, inside, last, the next batch's first, the last
// block read alone) fails as reading block after block would, after the blocks before it
// have been put with their progress steps, in a verify and in an extraction alike.
#include <gtest/gtest.h>

#include "archive/format.h"
#include "tests/unit/archive/archive_fixture.h"

namespace {

using namespace archive_test;

constexpr int32_t kBlockSize = 1024;
constexpr int kBlocks = 17;  // batches of eight: 0..7, 8..15, then block 16 alone
const char kBadCRC[] = "CRC incorrecto: los datos dentro del archivo estan corrompidos";

struct Outcome {
  std::string Failure;
  std::vector<int> Progress;
};

class BatchedBlocks : public ::testing::Test {
 protected:
  void SetUp() override {
    package_ = dir_ / "PAQ.EXE";
    archive::ArchiveOptions options;
    options.BlockSize = kBlockSize;
    options.Stub = Bytes("MZ");
    original_ = ReadWritten(WriteFiles(
        package_, {{"ruido.bin", NoiseContent(kBlocks * kBlockSize, 5)}, {"z.txt", TextContent(3000, 1)}}, options));
  }
  // The package's bytes; notes where the noise's first block lies.
  std::string ReadWritten(const test_support::WrittenPackage& written) {
    archive::TExtractor x;
    archive::TFileEntry first;
    x.OnEnumeration = [&](archive::TObject*, const archive::TFileEntry& e) {
      if (e.Name == "ruido.bin") first = e;
    };
    start_ = written.Start;
    x.SetFileName(package_);
    x.SetStartOffset(start_);
    x.Open();
    x.Enumerate();
    // Noise stays raw: every block takes its header and kBlockSize bytes.
    EXPECT_EQ(first.PartStoredSize, kBlocks * (archive::kBlockHeaderSize + kBlockSize));
    firstBlockAt_ = start_ + first.EntryOffset + static_cast<int64_t>(first.DiskSize());
    return ReadFile(package_);
  }
  int64_t BlockAt(int k) const {
    return firstBlockAt_ + k * static_cast<int64_t>(archive::kBlockHeaderSize + kBlockSize);
  }
  // The extraction (not checked first) or the verify, ended by the first failure.
  Outcome Operate(bool extract) {
    Outcome run;
    archive::TExtractor x;
    x.SetFileName(package_);
    x.SetStartOffset(start_);
    x.SetExtractPath(dir_ / "dest");
    x.SetRestoreAction(archive::raOverwrite);
    x.SetErrorAction(archive::eaAbort);
    x.OnFileProgress = [&](archive::TObject*, int percent) { run.Progress.push_back(percent); };
    x.Open();
    run.Failure = FailureText([&] { extract ? x.ExtractAll() : x.VerifyAll(); });
    EXPECT_EQ(x.OperationResult(), run.Failure.empty() ? 1 : -1);
    return run;
  }

  TempDir dir_;
  std::string package_, original_;
  int64_t start_ = 0, firstBlockAt_ = 0;
};

TEST_F(BatchedBlocks, ADamagedBlockFailsAfterTheBlocksBeforeIt) {
  struct Case {
    const char* what;
    int at;  // offset in the block
    std::vector<uint8_t> bytes;
    std::string failure;
  };
  const Case cases[] = {
      {"checksum", 4, {0, 0, 0, 0}, kBadCRC},
      {"stored length beyond the buffer (a failed read)", 0, {0x30, 0xF8, 0xFF, 0xFF}, kBadCRC},  // -2000: raw
      {"marked compressed under a good checksum", 0, {0x00, 0x04, 0x00, 0x00}, "No es posible descomprimir el bloque"},
  };
  for (const bool extract : {false, true}) {
    WriteFile(package_, original_);
    const Outcome sound = Operate(extract);
    ASSERT_EQ(sound.Failure, "");
    // The start's step, one per block of the noise, then the text's.
    ASSERT_GT(sound.Progress.size(), 1u + kBlocks);
    for (const Case& c : cases) {
      for (const int k : {0, 3, 7, 8, 15, 16}) {
        SCOPED_TRACE(std::string(extract ? "extract, " : "verify, ") + c.what + ", block " + std::to_string(k));
        WriteFile(package_, original_);
        PatchFile(package_, BlockAt(k) + c.at, c.bytes);
        const Outcome damaged = Operate(extract);
        EXPECT_EQ(damaged.Failure, c.failure);
        EXPECT_EQ(damaged.Progress, std::vector<int>(sound.Progress.begin(), sound.Progress.begin() + 1 + k));
      }
    }
  }
}

}  // namespace
