// The writer never wraps the format's 32-bit offsets: an archive that would pass the
// limit of its segment, or start past it, is refused and its files removed. The limit is
// lowered here so that no test writes gigabytes (quorpack's tests reach the real one).
#include <gtest/gtest.h>

#include "archive/byte_io.h"
#include "os/fs.h"
#include "os/text.h"
#include "tests/unit/archive/archive_fixture.h"

namespace {

using namespace archive_test;

constexpr int64_t kLimit = 100000;

archive::ArchiveOptions LimitedOptions() {
  archive::ArchiveOptions options;
  options.BlockSize = 4096;
  options.OffsetLimit = kLimit;
  return options;
}

// Noise stored raw: each file takes its size and 8 bytes a block in the archive.
void AddNoise(archive::ArchiveWriter& writer, const std::string& name, size_t size) {
  archive::EntryOptions entry;
  entry.Name = name;
  writer.AddData(entry, NoiseContent(size, static_cast<uint32_t>(size)));
}

TEST(WriterLimits, AnArchivePastTheLimitIsRefusedAndRemoved) {
  TempDir dir;
  const std::string path = dir / "P.EXE";
  const std::string text = FailureText([&] {
    archive::ArchiveWriter writer(path, LimitedOptions());
    AddNoise(writer, "a.bin", 60000);
    AddNoise(writer, "b.bin", 60000);
    writer.Finish();
  });
  EXPECT_EQ(text, Es("El archivo supera los 100000 bytes que admiten los desplazamientos de un segmento: "
                     "divida el paquete en segmentos"));
  EXPECT_FALSE(os::FileExists(path));
}

TEST(WriterLimits, AnArchiveUpToTheLimitIsWhole) {
  TempDir dir;
  const std::string path = dir / "P.EXE";
  archive::ArchiveWriter writer(path, LimitedOptions());
  AddNoise(writer, "a.bin", 60000);
  AddNoise(writer, "b.bin", 30000);
  const int64_t start = writer.Finish();
  const std::string file = ReadFile(path);
  const int64_t archiveSize = static_cast<int64_t>(file.size()) - start - 8;
  EXPECT_LE(archiveSize, kLimit);
  EXPECT_GT(archiveSize, 90000);
  EXPECT_EQ(archive::GetInt32(reinterpret_cast<const uint8_t*>(file.data()) + start + 68), archiveSize);

  // The same files split at the limit: every segment stays within it.
  archive::ArchiveOptions split = LimitedOptions();
  split.SegmentSize = 2 * kLimit;  // the offsets' limit is the smaller one
  {
    archive::ArchiveWriter writer2(dir / "S.EXE", split);
    AddNoise(writer2, "a.bin", 60000);
    AddNoise(writer2, "b.bin", 60000);
    writer2.Finish();
    EXPECT_EQ(writer2.SegmentFiles().size(), 2u);
  }
  for (const std::string& segment : {dir / "S.EXE", dir / "S.001"})
    EXPECT_LE(static_cast<int64_t>(ReadFile(segment).size()), kLimit + 8) << segment;  // the first with its trailer
}

TEST(WriterLimits, AStubPastTheLimitIsRefusedBeforeAnythingIsWritten) {
  TempDir dir;
  const std::string path = dir / "P.EXE";
  archive::ArchiveOptions options = LimitedOptions();
  options.Stub.assign(kLimit + 1, 0x90);
  const std::string text = FailureText([&] {
    archive::ArchiveWriter writer(path, options);
    writer.Finish();
  });
  EXPECT_EQ(text, Es("El programa de instalación y lo que le sigue superan los 100000 bytes en que debe "
                     "empezar el archivo"));
  EXPECT_FALSE(os::FileExists(path));
}

}  // namespace
