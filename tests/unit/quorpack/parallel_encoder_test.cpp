// The writer's parallel block encoder: the same bytes as the single-threaded writer, and a
// failing source surfaces its error without leaving threads or files behind.
#include <memory>

#include "archive/parallel_encoder.h"
#include "os/fs.h"
#include "tests/unit/quorpack/quorpack_fixture.h"

namespace {

using namespace quorpack_test;

// A source over a string (the test keeps every source alive while the writer runs).
struct StringSource : archive::DataSource {
  std::string Text;
  size_t At = 0;
  explicit StringSource(std::string text) : Text(std::move(text)) {}
  int64_t Size() override { return static_cast<int64_t>(Text.size()); }
  size_t Read(uint8_t* b, size_t n) override {
    n = std::min(n, Text.size() - At);
    std::copy(Text.begin() + static_cast<ptrdiff_t>(At), Text.begin() + static_cast<ptrdiff_t>(At + n), b);
    At += n;
    return n;
  }
};

// Files large and small, an empty one and a folder between them; with LookAhead each file
// announces the next one.
std::string WriteWith(const std::string& path, int workers, const std::string& key, bool lookAhead) {
  archive::ArchiveOptions options = ReferenceOptions();
  options.Workers = workers;
  options.Key = key;
  archive::ArchiveWriter writer(path, options);
  const std::pair<const char*, std::string> files[] = {
      {"texto.txt", AsString(TextContent(700000, 1))},
      {"corto.txt", AsString(TextContent(100, 3))},
      {"vacio.dat", ""},
      {"CARPETA", ""},
      {"ruido.bin", AsString(NoiseContent(300000, 2))},
      {"uno.txt", AsString(TextContent(65536, 4))},
  };
  std::vector<std::unique_ptr<StringSource>> sources;
  for (const auto& file : files) sources.push_back(std::make_unique<StringSource>(file.second));
  for (size_t i = 0; i < std::size(files); ++i) {
    archive::EntryOptions entry;
    entry.Name = files[i].first;
    if (entry.Name == "CARPETA") {
      writer.AddFolder(entry);
      continue;
    }
    size_t next = i + 1 < std::size(files) && std::string(files[i + 1].first) == "CARPETA" ? i + 2 : i + 1;
    writer.AddSource(entry, *sources[i], lookAhead && next < sources.size() ? sources[next].get() : nullptr);
  }
  writer.Finish();
  return ReadFile(path);
}

TEST(ParallelEncoder, WritesTheSameBytesAsOneThread) {
  TempDir dir;
  for (const std::string key : {"", "clave-secreta-1"}) {
    const std::string single = WriteWith(dir / "uno.exe", 1, key, false);
    EXPECT_EQ(WriteWith(dir / "dos.exe", 2, key, false), single) << key;
    EXPECT_EQ(WriteWith(dir / "dos-adelanto.exe", 2, key, true), single) << key;
    EXPECT_EQ(WriteWith(dir / "tres-adelanto.exe", 3, key, true), single) << key;
    EXPECT_EQ(WriteWith(dir / "uno-adelanto.exe", 1, key, true), single) << key;
  }
}

// Yields Good blocks' worth of data, then fails.
class FailingSource : public archive::DataSource {
 public:
  explicit FailingSource(int good) : good_(good) {}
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
        archive::ArchiveOptions options;
        options.Workers = workers;
        archive::ArchiveWriter writer(path, options);
        FailingSource source(good);
        archive::EntryOptions entry;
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
  archive::ParallelEncoder encoder(1024, {1}, "", 2);
  for (uint8_t seed : {1, 2}) {
    std::vector<uint8_t> data(10 * 1024 + 7);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i / 1024 + seed * 16);
    StringSource source(AsString(data));
    encoder.Begin(&source);
    std::vector<uint8_t> block;
    size_t size = 0;
    std::vector<size_t> sizes;
    archive::BlockEncoder reference(1024, {1}, "");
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

namespace {

// The blocks Next hands out until the end of the current source, checked against the
// single-threaded encoder over Expected; returns the data bytes they hold.
size_t Collect(archive::ParallelEncoder& encoder, const std::string& expected, size_t limit = SIZE_MAX) {
  archive::BlockEncoder reference(1024, {1}, "");
  std::vector<uint8_t> block, want;
  size_t size = 0, at = 0;
  for (size_t n = 0; n < limit && encoder.Next(block, size); ++n, at += size) {
    reference.Encode(reinterpret_cast<const uint8_t*>(expected.data()) + at, size, want);
    EXPECT_EQ(block, want) << "at " << at;
  }
  return at;
}

TEST(ParallelEncoder, ReadAheadOfAnotherSourceIsDropped) {
  archive::ParallelEncoder encoder(1024, {1}, "", 2);
  const std::string a(3000, 'a'), b = AsString(NoiseContent(5000, 9)), c(2000, 'c');
  // Announced but not begun: its blocks are dropped.
  StringSource sa(a), sb(b), sc(c);
  encoder.Begin(&sa, &sb);
  EXPECT_EQ(Collect(encoder, a), a.size());
  encoder.Begin(&sc);
  EXPECT_EQ(Collect(encoder, c), c.size());
  // A source left unfinished: the rest of its blocks are dropped, the next one starts whole.
  StringSource sa2(a), sb2(b);
  encoder.Begin(&sa2, &sb2);
  EXPECT_EQ(Collect(encoder, a, 1), 1024u);
  encoder.Begin(&sb2);
  EXPECT_EQ(Collect(encoder, b), b.size());
}

}  // namespace
