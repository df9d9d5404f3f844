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
    // Past the refusal of a disk without room (checked first), then the installer's handler.
    action = dynamic_cast<const archive::EArchiverNoSpace*>(&e) ? archive::eaContinue : archive::eaAbort;
  };
  x.OnFileExtracted = [&](archive::TObject*, const archive::TFileEntry& e, const std::string&) {
    extracted.push_back(e.Name);
  };
  x.OnFinishOperation = [&](archive::TObject*) { ++finished; };
  x.Open();
  EXPECT_THROW(x.ExtractAll(), EAbort);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].rfind("No hay espacio suficiente en el disco de " + drive + ": hacen falta 0,6 MB", 0), 0u)
      << errors[0];
  EXPECT_EQ(errors[1], os::SysErrorMessage(os::kErrorDiskFull) + " (" + target + ")");
  EXPECT_EQ(extracted, std::vector<std::string>{"datos\\primero.txt"});
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(x.OperationResult(), -1);
  x.Close();
  // Nothing is put in place, and the folders the run created go again.
  EXPECT_FALSE(os::EntryExists(dest));
}

}  // namespace
