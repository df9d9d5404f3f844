// Shell links and internet shortcuts written through the platform and read back through
// the shell-link object; the package's shortcut set on a scratch desktop and start menu.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "env/shortcuts.h"
#include "env/shortcuts_win32.h"
#include "env/utils.h"
#include "os/errors.h"
#include "os/system.h"
#include "os/text.h"
#include "tests/win/env/env_fixture.h"

using envtest::FileThere;
using envtest::FolderThere;
using envtest::ScratchFolder;

namespace {

// The three fields of a shell link that the tests compare after reading a .lnk file back.
struct LinkFields {
  std::string Path, WorkingDirectory, Description;
};

// A file that fails to load is reported as a non-fatal failure naming it. The fields are still
// taken from the object, so the caller's comparisons fail too instead of stopping the test.
LinkFields ReadLink(const std::string& file) {
  env::win32::ShellLink link;
  EXPECT_TRUE(link.Load(file)) << file;
  return {link.Path(), link.WorkingDirectory(), link.Description()};
}

}  // namespace

// The target gets two bytes so that it exists. The link lands in the given folder as the name plus
// ".lnk", and its working folder is the target's folder with the trailing backslash.
TEST(ShellLink, HoldsTargetWorkingFolderAndDescriptionAndReplacesAnOldFile) {
  ScratchFolder scratch;
  const std::string target = scratch.Make("QUOR\\RURAR\\Programa\\") + "RURAR.EXE";
  envtest::WriteBytes(target, "MZ");
  ASSERT_TRUE(env::CreateShellLink(target, "RurarQuor", scratch.Path()));
  LinkFields fields = ReadLink(scratch.Path() + "RurarQuor.lnk");
  EXPECT_EQ(fields.Path, target);
  EXPECT_EQ(fields.WorkingDirectory, scratch.Path() + "QUOR\\RURAR\\Programa\\");
  EXPECT_EQ(fields.Description, env::ShortcutDescription());
  // Checked against both the function and the fixed text, so a change to either one alone fails
  // here.
  EXPECT_EQ(fields.Description, Es("Los Programas Quor están especialmente diseñados para no causar ningún "
                                   "daño a la capa de ozono"));

  // A target that is not there yet is written all the same; the old link is replaced.
  ASSERT_TRUE(env::CreateShellLink("E:\\QUOR\\RURAR\\Programa\\IMPEST.EXE", "RurarQuor", scratch.Path()));
  fields = ReadLink(scratch.Path() + "RurarQuor.lnk");
  EXPECT_EQ(fields.Path, "E:\\QUOR\\RURAR\\Programa\\IMPEST.EXE");
  // The working folder is still derived from the target's path, even though no such drive or
  // folder exists.
  EXPECT_EQ(fields.WorkingDirectory, "E:\\QUOR\\RURAR\\Programa\\");
}

// The "missing" folder is never created, so the link cannot be written: the call returns false and
// leaves no file.
TEST(ShellLink, ThatCannotBeWrittenIsSkippedWithAFalseResult) {
  ScratchFolder scratch;
  EXPECT_FALSE(env::CreateShellLink("C:\\QUOR\\RURAR\\Programa\\RURAR.EXE", "RurarQuor", scratch.Path() + "missing\\"));
  EXPECT_FALSE(FileThere(scratch.Path() + "missing\\RurarQuor.lnk"));
}

TEST(InternetShortcut, HoldsOneSectionWithTheSingleKeyUrl) {
  ScratchFolder scratch;
  const std::string file = scratch.Path() + "WebQuor.URL";
  // The first write with another address lets the second one show that rewriting replaces the key
  // instead of adding another.
  ASSERT_TRUE(env::CreateInternetShortcut(file, "http://old.quor.example/"));
  ASSERT_TRUE(env::CreateInternetShortcut(file, env::kWebAddress));
  // Blank lines aside, the file is exactly the section and its one key.
  std::string text;
  // Carriage returns are dropped, runs of line breaks shrink to one, and a leading break goes, so
  // "\r\n[InternetShortcut]\r\n\r\nURL=x\r\n" compares as "[InternetShortcut]\nURL=x\n".
  for (char c : envtest::ReadBytes(file))
    if (c != '\r') text += c;
  while (text.find("\n\n") != std::string::npos) text.erase(text.find("\n\n"), 1);
  if (!text.empty() && text.front() == '\n') text.erase(0, 1);
  EXPECT_EQ(text, "[InternetShortcut]\nURL=http://www.quor.es/\n");

  // A file whose folder does not exist gives false.
  EXPECT_FALSE(env::CreateInternetShortcut(scratch.Path() + "missing\\WebQuor.URL", env::kWebAddress));
}

namespace {

// A scratch desktop and start-menu root in place of the shell's folders, and an
// installation folder whose programs exist.
class PackageShortcuts : public ::testing::Test {
 protected:
  // The body runs after the members are initialized, so the scratch folder and its paths already
  // exist. The three programs are the targets of the modules' links.
  PackageShortcuts() {
    for (const char* program : {"RURAR.EXE", "IMPBIZ.EXE", "IMPEST.EXE"})
      envtest::WriteBytes(scratch_.Make("QUOR\\RURAR\\Programa\\") + program, "MZ");
  }
  void Create(const std::string& module) { env::CreatePackageShortcuts(module, install_, places_); }
  std::string GroupFile(const std::string& name) const { return group_ + name; }
  // When the file is missing, the ASSERT ends only this helper; the calling test carries on to its
  // later checks.
  void ExpectLink(const std::string& file, const std::string& program) {
    ASSERT_TRUE(FileThere(file)) << file;
    LinkFields fields = ReadLink(file);
    EXPECT_EQ(fields.Path, install_ + "Programa\\" + program) << file;
    EXPECT_EQ(fields.WorkingDirectory, install_ + "Programa\\") << file;
    EXPECT_EQ(fields.Description, env::ShortcutDescription()) << file;
  }

  // Must stay the first member: members are initialized in declaration order, and every path below
  // calls Make or Path on it.
  ScratchFolder scratch_;
  const std::string desktop_ = scratch_.Make("Desktop\\");
  const std::string menu_ = scratch_.Make("Start Menu\\Programs\\");
  const std::string group_ = menu_ + Es("Quor Soluciones Técnicas\\");
  const std::string install_ = scratch_.Path() + "QUOR\\RURAR\\";
  // The lambdas capture this and hand back the scratch folders, so the shell's real desktop and
  // menu are never touched.
  env::ShortcutPlaces places_{[this] { return desktop_; }, [this] { return menu_; }};
};

}  // namespace

// The lower-case module name is accepted. Stale "Rurar Quor Win.lnk" files on the desktop and in
// the group are removed, and the new link goes to both places. Only the group gets WebQuor.URL.
TEST_F(PackageShortcuts, AccountingPackageOnAFreshDesktop) {
  envtest::WriteBytes(desktop_ + "Rurar Quor Win.lnk", "old");
  envtest::WriteBytes(scratch_.Make(Es("Start Menu\\Programs\\Quor Soluciones Técnicas\\")) + "Rurar Quor Win.lnk",
                      "old");
  Create("rurar");
  ExpectLink(desktop_ + "RurarQuor.lnk", "RURAR.EXE");
  ExpectLink(GroupFile("RurarQuor.lnk"), "RURAR.EXE");
  EXPECT_TRUE(FileThere(GroupFile("WebQuor.URL")));
  EXPECT_FALSE(FileThere(desktop_ + "Rurar Quor Win.lnk"));
  EXPECT_FALSE(FileThere(GroupFile("Rurar Quor Win.lnk")));
}

// A RurarQuor.lnk already on the desktop is left as the user wrote it, and the group folder is not
// even created. The old link is still removed.
TEST_F(PackageShortcuts, AnExistingDesktopShortcutStopsEverythingButTheOldLinksRemoval) {
  envtest::WriteBytes(desktop_ + "RurarQuor.lnk", "the user's own");
  envtest::WriteBytes(desktop_ + "Rurar Quor Win.lnk", "old");
  Create("RURAR");
  EXPECT_EQ(envtest::ReadBytes(desktop_ + "RurarQuor.lnk"), "the user's own");
  EXPECT_FALSE(FileThere(desktop_ + "Rurar Quor Win.lnk"));
  EXPECT_FALSE(FolderThere(group_));
}

// Each tax package rewrites its link on every call, even over an existing one. It keeps the old
// accounting link and writes no web shortcut. Only a file with the suppressing name on the desktop
// stops it.
TEST_F(PackageShortcuts, CorporateTaxPackagesWriteTheirLinksEveryTime) {
  struct Case {
    const char* module;
    const char* suppressing;
    const char* name;
    const char* program;
  };
  const Case cases[] = {{"SOCBIZ", "SocBizkaiaQuor.lnk", "Sociedades Bizkaia Quor.lnk", "IMPBIZ.EXE"},
                        {"SOCEST", "SocEstadoQuor.lnk", "Sociedades Estatal Quor.lnk", "IMPEST.EXE"}};
  for (const Case& c : cases) {
    envtest::WriteBytes(desktop_ + "Rurar Quor Win.lnk", "old");
    for (int round = 0; round < 2; ++round) {
      Create(c.module);
      ExpectLink(desktop_ + c.name, c.program);
      ExpectLink(GroupFile(c.name), c.program);
      envtest::WriteBytes(desktop_ + c.name, "spoilt");  // the next round must write it again
    }
    EXPECT_TRUE(FileThere(desktop_ + "Rurar Quor Win.lnk")) << "only the accounting package removes it";
    EXPECT_FALSE(FileThere(GroupFile("WebQuor.URL")));

    // An empty file is enough: only its presence counts.
    envtest::WriteBytes(desktop_ + c.suppressing, "");
    Create(c.module);
    EXPECT_EQ(envtest::ReadBytes(desktop_ + c.name), "spoilt") << c.module;
  }
}

TEST_F(PackageShortcuts, OtherModulesWriteNothing) {
  // An empty name, an unknown one, one that merely starts with RURAR, and another module all write
  // nothing.
  for (const char* module : {"", "VXW", "RURAR2", "BTRIEVE"}) Create(module);
  EXPECT_EQ(envtest::EntryCount(desktop_), 0);
  EXPECT_FALSE(FolderThere(group_));
}

// The install folder is passed as a relative path. The current folder is set to the scratch root
// so that "QUOR\RURAR" resolves to install_. It is put back before the checks, so a failure does
// not leave the process inside a folder that is about to be removed.
TEST_F(PackageShortcuts, ARelativeFolderIsMadeAbsolute) {
  wchar_t previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryW(envtest::Wide(scratch_.Path()).c_str()));
  env::CreatePackageShortcuts("SOCEST", "QUOR\\RURAR", places_);
  SetCurrentDirectoryW(previous);
  ExpectLink(desktop_ + "Sociedades Estatal Quor.lnk", "IMPEST.EXE");
}

TEST_F(PackageShortcuts, WithoutADesktopOnlyTheGroupIsWritten) {
  wchar_t previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryW(envtest::Wide(scratch_.Path()).c_str()));
  // An empty desktop folder must skip the desktop link rather than be taken as the current folder,
  // which is the scratch root here.
  env::CreatePackageShortcuts("RURAR", install_, {[] { return std::string(); }, [this] { return menu_; }});
  SetCurrentDirectoryW(previous);
  ExpectLink(GroupFile("RurarQuor.lnk"), "RURAR.EXE");
  EXPECT_FALSE(FileThere(scratch_.Path() + "RurarQuor.lnk")) << "nothing lands in the current folder";
}

// The menu root's parent does not exist, so the group folder cannot be made. The error carries the
// system text and the group path without its backslash. The desktop link, written before the
// group, stays.
TEST_F(PackageShortcuts, AGroupThatCannotBeCreatedRaisesAfterTheDesktopLink) {
  const std::string missingRoot = scratch_.Path() + "missing\\Programs\\";
  try {
    env::CreatePackageShortcuts("RURAR", install_, {[this] { return desktop_; }, [&] { return missingRoot; }});
    ADD_FAILURE() << "no exception";
  } catch (const EOSError& e) {
    const std::string group = missingRoot + Es("Quor Soluciones Técnicas");
    EXPECT_EQ(e.Message, os::SysErrorMessage(e.Code) + " (" + group + ")");
    EXPECT_EQ(e.Code, static_cast<uint32_t>(ERROR_PATH_NOT_FOUND));
  }
  ExpectLink(desktop_ + "RurarQuor.lnk", "RURAR.EXE");
}

// Runs against the real shell folders of the prefix.
TEST(PackageShortcutPlaces, AreTheShellsDesktopAndProgramMenuRoot) {
  env::ShortcutPlaces places = env::SystemShortcutPlaces();
  EXPECT_EQ(places.Desktop(), env::GetDesktopFolder());
  EXPECT_EQ(places.ProgramMenuRoot(), env::GetProgramMenuFolder());
  EXPECT_FALSE(places.Desktop().empty());
}
