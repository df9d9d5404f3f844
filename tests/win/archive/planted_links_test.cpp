// Links someone planted in the destination, under Wine. What Wine shows: a link to a folder
// carries the reparse-point attribute (read by name), so the extractor refuses it as a
// folder it cannot create; a link to a file opens its target, which the folder tells by
// the name of the handle, so it is refused as a file that cannot be created, as Windows
// refuses one (nothing is written through it, its target's attributes stay); a hard link
// is replaced. Wine cannot make symbolic links or junctions, so planted_links.sh plants
// them from outside and names the folder in QUOR_LINKS_FOLDER; run alone, that test is
// skipped.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "archive/messages.h"
#include "os/folder.h"
#include "os/fs.h"
#include "os/system.h"
#include "os/win32/wide.h"
#include "tests/unit/archive/hostile_fixture.h"

namespace {

using namespace archive_test;

struct RunResult {
  std::vector<std::string> Errors;
  int Result = 0;
};

RunResult ExtractInto(const std::string& package, const std::string& dest) {
  RunResult run;
  archive::TExtractor x;
  x.SetFileName(package);
  x.SetExtractPath(dest);
  x.SetRestoreAction(archive::raOverwrite);
  x.OnError = [&](archive::TObject*, const Exception& e, const archive::TFileEntry&, archive::TErrorAction& action) {
    run.Errors.push_back(e.Message);
    action = archive::eaContinue;
  };
  x.Open();
  x.ExtractAll();
  run.Result = x.OperationResult();
  return run;
}

void ExpectNoTemporaryName(const std::string& folder) {
  for (const std::string& name : ListTree(folder)) EXPECT_EQ(name.find('~'), std::string::npos) << name;
}

TEST(PlantedLinks, RefusedOrReplacedNeverFollowed) {
  const char* variable = std::getenv("QUOR_LINKS_FOLDER");
  if (!variable || !*variable) GTEST_SKIP() << "no planted links: run by the test win_archive_planted_links";
  const std::string root = variable;
  ASSERT_NE(os::GetAttributes(root + "\\dest\\sub") & FILE_ATTRIBUTE_REPARSE_POINT, 0u) << "Wine shows no link";
  TempDir dir;
  const std::string package = dir / "PAQ.EXE";
  WritePackage(package, {{"sub\\a.bin", "nuevo"}, {"f.bin", "nuevo"}, {"ro.bin", "nuevo"}, {"ok.txt", "ok"}});
  archive::TExtractor messages;
  const std::string& cannotCreate = messages.Messages().CannotCreateFile;
  ASSERT_NE(os::GetAttributes(root + "\\victim\\ro.bin") & os::faReadOnly, 0u);

  const RunResult run = ExtractInto(package, root + "\\dest");
  EXPECT_EQ(run.Result, 1);
  EXPECT_EQ(run.Errors, (std::vector<std::string>{
                            messages.Messages().CannotCreateDir + " " + root + "\\dest\\sub\\",
                            archive::FormatText(cannotCreate, {root + "\\dest\\f.bin"}),
                            archive::FormatText(cannotCreate, {root + "\\dest\\ro.bin"}),
                        }));
  EXPECT_EQ(ReadFile(root + "\\victim\\a.bin"), "victima");
  EXPECT_EQ(ReadFile(root + "\\victim\\f.bin"), "victima");
  EXPECT_EQ(ReadFile(root + "\\victim\\ro.bin"), "victima");
  EXPECT_NE(os::GetAttributes(root + "\\victim\\ro.bin") & os::faReadOnly, 0u);
  // The folder itself sets no attribute through the link either.
  os::Folder held;
  ASSERT_TRUE(held.OpenPath(root + "\\dest", os::Links::Follow));
  EXPECT_FALSE(held.SetAttributes("ro.bin", os::faNormal));
  EXPECT_EQ(os::LastError(), os::kErrorStoppedOnSymlink);
  EXPECT_NE(os::GetAttributes(root + "\\victim\\ro.bin") & os::faReadOnly, 0u);
  EXPECT_EQ(ReadFile(root + "\\dest\\ok.txt"), "ok");
  ExpectNoTemporaryName(root + "\\dest");
  ExpectNoTemporaryName(root + "\\victim");

  // The extraction folder itself a link: the user's own path, followed.
  const RunResult own = ExtractInto(package, root + "\\enlace");
  EXPECT_EQ(own.Result, 1);
  EXPECT_EQ(own.Errors, std::vector<std::string>());
  EXPECT_EQ(ReadFile(root + "\\victim\\sub\\a.bin"), "nuevo");
}

TEST(PlantedLinks, HardLinkedTargetIsReplaced) {
  TempDir dir;
  const std::string package = dir / "PAQ.EXE";
  WritePackage(package, {{"a.bin", "nuevo"}});
  ASSERT_TRUE(os::CreateDir(dir / "dest"));
  WriteFile(dir / "victima.bin", "victima");
  if (!CreateHardLinkW(os::win32::Wide(dir / "dest\\a.bin").c_str(), os::win32::Wide(dir / "victima.bin").c_str(),
                       nullptr))
    GTEST_SKIP() << "this Wine makes no hard links (error " << GetLastError() << ")";
  ASSERT_EQ(ReadFile(dir / "dest\\a.bin"), "victima");
  const RunResult run = ExtractInto(package, dir / "dest");
  EXPECT_EQ(run.Result, 1);
  EXPECT_EQ(run.Errors, std::vector<std::string>());
  EXPECT_EQ(ReadFile(dir / "dest\\a.bin"), "nuevo");
  EXPECT_EQ(ReadFile(dir / "victima.bin"), "victima");
  ExpectNoTemporaryName(dir.Path());
}

}  // namespace
