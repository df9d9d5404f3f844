// The package shortcut table and the program group folder on the real file system.
#include <gtest/gtest.h>

#include "env/shortcuts.h"
#include "os/errors.h"
#include "os/file.h"
#include "os/fs.h"
#include "os/system.h"
#include "os/text.h"

// Lookup ignores case. VXW, though ProductShortcutName maps it to RurarQuor, is not in the table,
// nor is a name with a trailing space.
TEST(PackageShortcutTable, KnowsTheThreeModulesInAnyCase) {
  const env::PackageShortcut* rurar = env::FindPackageShortcut("rurar");
  ASSERT_NE(rurar, nullptr);
  EXPECT_STREQ(rurar->SuppressingFile, "RurarQuor.lnk");
  EXPECT_STREQ(rurar->Target, "Programa\\RURAR.EXE");
  EXPECT_STREQ(rurar->Name, "RurarQuor");
  EXPECT_TRUE(rurar->WebShortcut);
  const env::PackageShortcut* socbiz = env::FindPackageShortcut("SocBiz");
  ASSERT_NE(socbiz, nullptr);
  EXPECT_STREQ(socbiz->SuppressingFile, "SocBizkaiaQuor.lnk");
  EXPECT_STREQ(socbiz->Target, "Programa\\IMPBIZ.EXE");
  EXPECT_STREQ(socbiz->Name, "Sociedades Bizkaia Quor");
  EXPECT_FALSE(socbiz->WebShortcut);
  const env::PackageShortcut* socest = env::FindPackageShortcut("SOCEST");
  ASSERT_NE(socest, nullptr);
  EXPECT_STREQ(socest->SuppressingFile, "SocEstadoQuor.lnk");
  EXPECT_STREQ(socest->Target, "Programa\\IMPEST.EXE");
  EXPECT_STREQ(socest->Name, "Sociedades Estatal Quor");
  for (const char* other : {"", "VXW", "RURAR ", "BTRIEVE"})
    EXPECT_EQ(env::FindPackageShortcut(other), nullptr) << other;
}

namespace {

// A scratch program-menu root on the real file system.
class ProgramGroup : public ::testing::Test {
 protected:
  // Each test gets a fresh root from NewRoot; the tick count and counter keep two roots made in
  // the same tick apart.
  ProgramGroup() { EXPECT_TRUE(os::CreateDir(root_)) << root_; }
  ~ProgramGroup() override {
    // Links go first, then the two folders, then the root, so each folder is emptied before it is
    // removed. Failures are ignored, so a test that made nothing still cleans up.
    for (const std::string& file : {unaccented_ + "\\RurarQuor.lnk", accented_ + "\\RurarQuor.lnk"})
      os::DeleteFile(file);
    os::RemoveDir(unaccented_);
    os::RemoveDir(accented_);
    os::RemoveDir(root_);
  }

  static std::string NewRoot() {
    static int counter = 0;
    return os::TempFolder() + "quor-group-" + std::to_string(os::TickCount()) + "-" + std::to_string(++counter) + "\\";
  }

  // root_ is declared first because the two folder names are built from it during member
  // initialisation.
  const std::string root_ = NewRoot();
  const std::string unaccented_ = root_ + "Quor Soluciones Tecnicas";
  const std::string accented_ = root_ + Es("Quor Soluciones Técnicas");
};

}  // namespace

TEST_F(ProgramGroup, IsCreatedUnderTheRootWhenMissing) {
  EXPECT_EQ(env::GetProgramGroupFolder(root_), accented_ + "\\");
  EXPECT_TRUE(os::DirectoryExists(accented_));
  // Present now: used as it is.
  EXPECT_EQ(env::GetProgramGroupFolder(root_), accented_ + "\\");
}

TEST_F(ProgramGroup, TheUnaccentedFolderOfEarlierInstallersIsMovedWithItsLinks) {
  ASSERT_TRUE(os::CreateDir(unaccented_));
  {
    // The scope closes the link before the call, so no open handle stands in the way of moving the
    // folder.
    os::File link;
    ASSERT_TRUE(
        link.Open(unaccented_ + "\\RurarQuor.lnk", os::Access::Write, os::Share::None, os::Disposition::CreateNew));
  }
  EXPECT_EQ(env::GetProgramGroupFolder(root_), accented_ + "\\");
  EXPECT_FALSE(os::EntryExists(unaccented_));
  EXPECT_TRUE(os::FileExists(accented_ + "\\RurarQuor.lnk"));
}

TEST_F(ProgramGroup, WithBothFoldersNothingMoves) {
  ASSERT_TRUE(os::CreateDir(unaccented_));
  ASSERT_TRUE(os::CreateDir(accented_));
  {
    os::File link;
    ASSERT_TRUE(
        link.Open(unaccented_ + "\\RurarQuor.lnk", os::Access::Write, os::Share::None, os::Disposition::CreateNew));
  }
  EXPECT_EQ(env::GetProgramGroupFolder(root_), accented_ + "\\");
  // With both folders present, the accented one is used and the link stays in the old folder.
  EXPECT_TRUE(os::FileExists(unaccented_ + "\\RurarQuor.lnk"));
  EXPECT_FALSE(os::FileExists(accented_ + "\\RurarQuor.lnk"));
}

TEST_F(ProgramGroup, ThatCannotBeCreatedRaisesTheSystemTextAndThePath) {
  // Under a root that does not exist, the group folder cannot be made. The message is the system's
  // text for the code followed by the full folder path in brackets.
  const std::string root = root_ + "missing\\";
  try {
    env::GetProgramGroupFolder(root);
    ADD_FAILURE() << "no exception";
  } catch (const EOSError& e) {
    EXPECT_NE(e.Code, 0u);
    EXPECT_FALSE(os::SysErrorMessage(e.Code).empty());
    EXPECT_EQ(e.Message, os::SysErrorMessage(e.Code) + " (" + root + Es("Quor Soluciones Técnicas") + ")");
  }
}

// An empty root gives an empty folder rather than an error.
TEST_F(ProgramGroup, WithoutARootThereIsNoGroup) { EXPECT_EQ(env::GetProgramGroupFolder(""), ""); }
