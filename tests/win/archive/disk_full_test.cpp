// A drive that fills up in the middle of a file, under Wine: disk_full.sh maps a 256 KB
// tmpfs as a drive of the test prefix and names it in QUOR_FULL_DRIVE ("R:"). Run alone
// (win_archive without that variable) the test has no drive to fill and is skipped.
#include <gtest/gtest.h>

#include <cstdlib>

#include "os/fs.h"
#include "os/system.h"
#include "tests/unit/archive/hostile_fixture.h"

namespace {

using namespace archive_test;

TEST(DiskFull, ReportedThroughOnErrorWithTheSystemText) {
  const char* variable = std::getenv("QUOR_FULL_DRIVE");
  if (!variable || !*variable) GTEST_SKIP() << "no full drive: run by the test win_archive_disk_full";
  const std::string drive = variable;
  ASSERT_TRUE(os::DirectoryExists(drive + "\\")) << drive << " is not mapped";
  TempDir dir;
  const std::string package = dir / "PAQ.EXE";
  const std::vector<uint8_t> large = NoiseContent(600 * 1024, 3);
  WritePackage(package, {{"datos\\primero.txt", "primero"},
                         {"datos\\grande.bin", std::string(large.begin(), large.end())},
                         {"datos\\ultimo.txt", "ultimo"}});
  const std::string dest = drive + "\\dest";
  const std::string target = dest + "\\datos\\grande.bin";
  archive::TExtractor x;
  x.SetFileName(package);
  x.SetExtractPath(dest);
  x.SetRestoreAction(archive::raOverwrite);
  std::vector<std::string> errors, extracted;
  int finished = 0;
  x.OnError = [&](archive::TObject*, const Exception& e, const archive::TFileEntry&, archive::TErrorAction& action) {
    errors.push_back(e.Message);
    action = archive::eaAbort;  // the installer's handler
  };
  x.OnFileExtracted = [&](archive::TObject*, const archive::TFileEntry& e, const std::string&) {
    extracted.push_back(e.Name);
  };
  x.OnFinishOperation = [&](archive::TObject*) { ++finished; };
  x.Open();
  EXPECT_THROW(x.ExtractAll(), EAbort);
  EXPECT_EQ(errors, std::vector<std::string>{os::SysErrorMessage(os::kErrorDiskFull) + " (" + target + ")"});
  EXPECT_EQ(extracted, std::vector<std::string>{"datos\\primero.txt"});
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(x.OperationResult(), -1);
  EXPECT_EQ(ReadFile(dest + "\\datos\\primero.txt"), "primero");
  EXPECT_FALSE(os::FileExists(dest + "\\datos\\ultimo.txt"));
  x.Close();
  // Never half-written: neither the file nor its temporary name stays.
  EXPECT_EQ(ListTree(dest), (std::set<std::string>{"datos\\", "datos\\primero.txt"}));
  EXPECT_TRUE(os::DeleteFile(dest + "\\datos\\primero.txt"));
}

}  // namespace
