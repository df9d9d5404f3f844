// The writer's files: a package and its segments are written under temporary names and
// take their own names only once complete, so an unfinished build leaves the earlier
// package as it was and no temporary file; the package's folder is created.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "os/fs.h"
#include "os/system.h"
#include "os/text.h"
#include "tests/unit/archive/archive_fixture.h"

namespace {

using namespace archive_test;

// Every file of a folder with its content.
std::map<std::string, std::string> Contents(const std::string& folder) {
  std::map<std::string, std::string> files;
  os::Finder finder(folder + "\\*");
  os::FindData found;
  while (finder.Next(found))
    if (!(found.Attributes & os::faDirectory)) files[found.Name] = ReadFile(folder + "\\" + found.Name);
  return files;
}

// Data that fails after a few blocks, as a source file cut off or a cancelled build.
class FailingSource : public archive::DataSource {
 public:
  explicit FailingSource(std::function<void()> check) : check_(std::move(check)) {}
  int64_t Size() override { return 200000; }
  size_t Read(uint8_t* buffer, size_t count) override {
    if (++reads_ == 8) {
      check_();
      throw Exception("cortado");
    }
    std::fill(buffer, buffer + count, static_cast<uint8_t>(reads_ * 37));
    return count;
  }

 private:
  std::function<void()> check_;
  int reads_ = 0;
};

archive::ArchiveOptions SplitOptions() {
  archive::ArchiveOptions options;
  options.BlockSize = 4096;
  options.SegmentSize = 20000;
  options.Workers = 1;
  return options;
}

TEST(WriterFiles, AnUnfinishedPackageLeavesTheEarlierOneAndNoTemporaryFile) {
  struct PackageForm {
    const char* Name;
    bool Solid;
  };
  for (const PackageForm form : {PackageForm{"split", false}, PackageForm{"solid", true}}) {
    SCOPED_TRACE(form.Name);
    TempDir dir;
    const std::string path = dir / "P-1.EXE";
    const std::vector<uint8_t> noise = NoiseContent(70000, 1);
    WritePackage(path, {{"a.bin", std::string(noise.begin(), noise.end())}}, SplitOptions());
    const std::map<std::string, std::string> before = Contents(dir.Path());
    ASSERT_GE(before.size(), 3u) << "a package of segments";

    archive::ArchiveOptions options = SplitOptions();
    options.Solid = form.Solid;
    const std::string text = FailureText([&] {
      archive::ArchiveWriter writer(path, options);
      archive::EntryOptions entry;
      entry.Name = "b.bin";
      writer.AddData(entry, NoiseContent(70000, 2));  // a segment of its own already
      FailingSource source([&] {
        // Midway, the earlier package is whole under its names; the new files are not.
        for (const auto& [name, content] : before) EXPECT_EQ(ReadFile(dir / name), content) << name;
        EXPECT_GT(Contents(dir.Path()).size(), before.size()) << "the new files are being written";
      });
      entry.Name = "c.bin";
      writer.AddSource(entry, source);
      writer.Finish();
    });
    EXPECT_EQ(text, "cortado");
    EXPECT_EQ(Contents(dir.Path()), before);
  }
}

TEST(WriterFiles, ReplacesTheEarlierPackageAndCreatesItsFolder) {
  TempDir dir;
  const std::string path = dir / "nueva\\sub\\P.EXE";
  WritePackage(path, {{"a.txt", "uno"}});
  WritePackage(path, {{"a.txt", "dos"}});
  EXPECT_EQ(Contents(dir / "nueva\\sub").size(), 1u);
  EXPECT_NE(ReadFile(path).find("dos"), std::string::npos);

  ASSERT_TRUE(os::CreateDir(dir / "CARPETA.EXE"));
  EXPECT_EQ(FailureText([&] {
              WritePackage(dir / "CARPETA.EXE", {{"a.txt", "a"}});
            }),
            os::SysErrorMessage(os::kErrorAccessDenied) + " (" + dir / "CARPETA.EXE" + ")");
  EXPECT_TRUE(Contents(dir.Path()).empty());
}

}  // namespace
