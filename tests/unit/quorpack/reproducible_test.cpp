// Reproducible packages: the same folder, manifest and date give the same bytes whatever
// the thread count; the archive identifier comes from the manifest or from the content;
// the date from the manifest, SOURCE_DATE_EPOCH or today.
#include <cstdlib>

#include "os/fs.h"
#include "tests/unit/quorpack/quorpack_fixture.h"
#include "tools/quorpack/package_reader.h"

namespace {

using namespace quorpack_test;

// SOURCE_DATE_EPOCH set (or removed, for nullptr) while it lives.
class SourceDateEpoch {
 public:
  // had_ separates a variable that was unset from one set to an empty value, so the destructor
  // restores exactly what was there before.
  explicit SourceDateEpoch(const char* value) {
    if (const char* old = std::getenv(kName)) saved_ = old, had_ = true;
    Set(value);
  }
  ~SourceDateEpoch() { Set(had_ ? saved_.c_str() : nullptr); }

 private:
  static constexpr const char* kName = "SOURCE_DATE_EPOCH";
  static void Set(const char* value) {
#ifdef _WIN32
    // On Windows, setting the variable to an empty value with _putenv_s removes it.
    _putenv_s(kName, value ? value : "");
#else
    if (value)
      setenv(kName, value, 1);
    else
      unsetenv(kName);
#endif
  }
  std::string saved_;
  bool had_ = false;
};

class Reproducible : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(os::CreateDir(dir_ / "src"));
    ASSERT_TRUE(os::CreateDir(dir_ / "src\\Datos"));
    // Both files are large enough to span several blocks, so the thread count and the split sizes
    // change how the work is divided.
    WriteFile(dir_ / "src\\Datos\\grande.bin", AsString(NoiseContent(300000, 3)));
    WriteFile(dir_ / "src\\LEEME.TXT", AsString(TextContent(400000, 5)));
    WriteStub(dir_ / "instalar.exe");
  }
  // Builds OUT with the extra arguments; returns the bytes of every file it wrote.
  std::vector<std::string> Build(const std::string& out, std::vector<std::string> extra) {
    std::vector<std::string> args = {"--stub", dir_ / "instalar.exe", "--out", dir_ / out};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(dir_ / "src");
    const RunResult run = Invoke(RunBuild, args);
    EXPECT_EQ(run.Code, 0) << run.Err;
    std::vector<std::string> files = {ReadFile(dir_ / out)};
    // Segments are named from the part of OUT before the first dot: base.001 up to base.009, then
    // base.010, and so on. The loop stops at the first missing number.
    const std::string base = out.substr(0, out.find('.'));
    for (int k = 1; os::FileExists(dir_ / (base + "." + (k < 10 ? "00" : "0") + std::to_string(k))); ++k)
      files.push_back(ReadFile(dir_ / (base + "." + (k < 10 ? "00" : "0") + std::to_string(k))));
    return files;
  }
  int32_t ArchiveId(const std::string& out) {
    PackageReader reader(dir_ / out);
    return reader.ReadFileHeader().ArchiveId;
  }
  TempDir dir_;
};

TEST_F(Reproducible, SameBytesWhateverTheThreads) {
  WriteFile(dir_ / "p.manifest", "program-code = RURAR\ndate = 2026-12-01\n");
  struct Case {
    const char* Name;
    std::vector<std::string> Extra;
    size_t Files;  // at least
  };
  const Case cases[] = {
      {"plain", {}, 1},
      {"split", {"--segment-size", "200K"}, 2},
      {"solid", {"--solid"}, 1},
      {"enciphered", {"--key", "clave-de-prueba"}, 1},
      {"strongest", {"--best"}, 1},
  };
  int32_t plainId = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Both runs get the same manifest, and so the same date; only --threads differs.
    std::vector<std::string> one = c.Extra, four = c.Extra;
    for (auto* extra : {&one, &four}) extra->insert(extra->end(), {"--manifest", dir_ / "p.manifest"});
    one.insert(one.end(), {"--threads", "1"});
    four.insert(four.end(), {"--threads", "4"});
    const std::vector<std::string> a = Build("UNO.EXE", one);
    const std::vector<std::string> b = Build("CUATRO.EXE", four);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GE(a.size(), c.Files);
    // The files are compared with EXPECT_TRUE so that a mismatch does not print megabytes of
    // archive bytes.
    for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(a[i] == b[i]) << "file " << i << " differs";
    if (std::string(c.Name) == "plain") plainId = ArchiveId("UNO.EXE");
    // Removing the segments keeps the next case's Build from collecting the leftover .001 files of
    // the split case.
    for (const char* name : {"UNO", "CUATRO"})
      for (int k = 1; k < 10; ++k) os::DeleteFile(dir_ / (std::string(name) + ".00" + std::to_string(k)));
  }
  // The plain build carried no archive-id, so its identifier came from the content.
  EXPECT_GT(plainId, 0);

  // The identifier follows the content: one byte more, another identifier.
  WriteFile(dir_ / "src\\LEEME.TXT", AsString(TextContent(400001, 5)));
  // LEEME.TXT is now one byte longer, and the content-derived identifier must change with it.
  Build("OTRO.EXE", {"--manifest", dir_ / "p.manifest"});
  EXPECT_NE(ArchiveId("OTRO.EXE"), plainId);
  // ... unless the manifest gives it.
  WriteFile(dir_ / "id.manifest", "date = 2026-12-01\narchive-id = 27229046\n");
  // This manifest gives archive-id and no program-code, and the given value is stored as is.
  Build("DADO.EXE", {"--manifest", dir_ / "id.manifest"});
  EXPECT_EQ(ArchiveId("DADO.EXE"), 27229046);
}

TEST_F(Reproducible, TheDateComesFromTheManifestThenSourceDateEpoch) {
  WriteFile(dir_ / "fecha.manifest", "date = 2026-12-01\n");
  // The manifest build still gets 2026, so a date in the manifest wins over SOURCE_DATE_EPOCH.
  SourceDateEpoch epoch("1700000000");  // 2023-11-14 22:13:20 UTC
  Build("EPOCA.EXE", {});
  Build("MANIFIESTO.EXE", {"--manifest", dir_ / "fecha.manifest"});
  PackageReader fromEpoch(dir_ / "EPOCA.EXE"), fromManifest(dir_ / "MANIFIESTO.EXE");
  EXPECT_EQ(archive::DecodeProgramDate(fromEpoch.ReadFileHeader().ProgramDate()).Day, 14);
  EXPECT_EQ(archive::DecodeProgramDate(fromEpoch.ReadFileHeader().ProgramDate()).Year, 2023);
  EXPECT_EQ(archive::DecodeProgramDate(fromManifest.ReadFileHeader().ProgramDate()).Year, 2026);

  // The invalid values are a non-numeric value, a negative number, digits with trailing text and a
  // value too large for a 64-bit integer.
  for (const char* bad : {"mañana", "-5", "1700000000x", "99999999999999999999"}) {
    SCOPED_TRACE(bad);
    SourceDateEpoch wrong(bad);
    const RunResult run = Invoke(RunBuild, {"--stub", dir_ / "instalar.exe", "--out", dir_ / "MAL.EXE", dir_ / "src"});
    // Each of these runs must exit with code 2, name the variable in its error and leave no output
    // file behind.
    EXPECT_EQ(run.Code, 2);
    EXPECT_NE(run.Err.find("SOURCE_DATE_EPOCH"), std::string::npos) << run.Err;
    EXPECT_FALSE(os::FileExists(dir_ / "MAL.EXE"));
  }
}

}  // namespace
