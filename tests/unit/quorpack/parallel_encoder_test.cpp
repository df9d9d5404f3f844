// The writer's parallel block encoder: the same bytes as the single-threaded writer, and a
// failing source surfaces its error without leaving threads or files behind.
#include "archive/parallel_encoder.h"
#include "os/fs.h"
#include "tests/unit/quorpack/quorpack_fixture.h"

namespace {

using namespace quorpack_test;

std::string WriteWith(const std::string& path, int workers, const std::string& key) {
  archive::TArchiveOptions options = ReferenceOptions();
  options.Workers = workers;
  options.Key = key;
  archive::TArchiveWriter writer(path, options);
  const std::pair<const char*, std::vector<uint8_t>> files[] = {
      {"texto.txt", TextContent(700000, 1)}, {"ruido.bin", NoiseContent(300000, 2)},
      {"vacio.dat", {}},                      {"corto.txt", TextContent(100, 3)},
  };
  for (const auto& [name, content] : files) {
    archive::TEntryOptions entry;
    entry.Name = name;
    writer.AddData(entry, content);
  }
  writer.Finish();
  return ReadFile(path);
}

TEST(ParallelEncoder, WritesTheSameBytesAsOneThread) {
  TempDir dir;
  for (const std::string key : {"", "clave-secreta-1"}) {
    const std::string single = WriteWith(dir / "uno.exe", 1, key);
    EXPECT_EQ(WriteWith(dir / "dos.exe", 2, key), single) << key;
    EXPECT_EQ(WriteWith(dir / "tres.exe", 3, key), single) << key;
  }
}

// Yields Good blocks' worth of data, then fails.
class TFailingSource : public archive::TDataSource {
 public:
  explicit TFailingSource(int good) : good_(good) {}
  int64_t Size() override { return 100 * 65536; }
  size_t Read(uint8_t* buffer, size_t count) override {
    if (good_-- <= 0) throw EReadError("lectura fallida");
    std::fill(buffer, buffer + count, static_cast<uint8_t>(good_));
    return count;
  }

 private:
  int good_;
};

TEST(ParallelEncoder, SourceFailureSurfacesAndTheWriterCleansUp) {
  TempDir dir;
  for (int workers : {1, 2}) {
    for (int good : {0, 1, 5}) {
      SCOPED_TRACE(std::to_string(workers) + " workers, " + std::to_string(good) + " good blocks");
      const std::string path = dir / "P.EXE";
      {
        archive::TArchiveOptions options;
        options.Workers = workers;
        archive::TArchiveWriter writer(path, options);
        TFailingSource source(good);
        archive::TEntryOptions entry;
        entry.Name = "x";
        try {
          writer.AddSource(entry, source);
          ADD_FAILURE() << "no failure";
        } catch (const EReadError& e) {
          EXPECT_EQ(e.Message, "lectura fallida");
        }
      }
      EXPECT_FALSE(os::FileExists(path));
    }
  }
}

TEST(ParallelEncoder, HandsBlocksBackInOrderAcrossSources) {
  archive::TParallelEncoder encoder(1024, 1, "", 2);
  for (uint8_t seed : {1, 2}) {
    std::vector<uint8_t> data(10 * 1024 + 7);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i / 1024 + seed * 16);
    std::string text = AsString(data);
    struct TSource : archive::TDataSource {
      std::string& Text;
      size_t At = 0;
      explicit TSource(std::string& text) : Text(text) {}
      int64_t Size() override { return static_cast<int64_t>(Text.size()); }
      size_t Read(uint8_t* b, size_t n) override {
        n = std::min(n, Text.size() - At);
        std::copy(Text.begin() + static_cast<ptrdiff_t>(At), Text.begin() + static_cast<ptrdiff_t>(At + n), b);
        At += n;
        return n;
      }
    } source(text);
    encoder.Begin(&source);
    std::vector<uint8_t> block;
    size_t size = 0;
    std::vector<size_t> sizes;
    archive::TBlockEncoder reference(1024, 1, "");
    std::vector<uint8_t> expected;
    for (size_t at = 0; encoder.Next(block, size); at += size) {
      sizes.push_back(size);
      reference.Encode(data.data() + at, size, expected);
      EXPECT_EQ(block, expected) << "block " << sizes.size();
    }
    EXPECT_EQ(sizes.size(), 11u);
    EXPECT_EQ(sizes.back(), 7u);
  }
}

}  // namespace
