// The package kind: which folder a copy proposes, by its file name and by the products
// already installed (their desktop shortcuts), and which copies move the database engine.
#include "app/logic/package_kind.h"

#include <gtest/gtest.h>

#include <map>

#include "app_test_support.h"
#include "os/fs.h"
#include "os/text.h"
#include "tests/unit/os/temp_dir.h"

namespace {

const char* const kDesktop = "C:\\Users\\maite\\Desktop\\";

// An installation whose products' shortcuts propose the given folders; a product without
// a shortcut leaves the default, as the real proposal does.
app::InstallerEnvironment Installed(std::map<std::string, std::string> shortcuts) {
  app::InstallerEnvironment e;
  e.ExpandFileName = app_test::ExpandLikeWindows;
  e.GetDesktopFolder = [] { return std::string(kDesktop); };
  e.ProposeInstallFolder = [shortcuts](const std::string& code, const std::string& desktop, const std::string& folder) {
    EXPECT_EQ(desktop, kDesktop);
    auto found = shortcuts.find(code);
    return found == shortcuts.end() ? folder : found->second;
  };
  e.ReadPathBtrieve = [](const std::string& folder, const std::string& product) {
    EXPECT_EQ(product, "VXW");
    return app_test::DefaultFolder(env::ConfiguredFolderId::Btrieve, folder);
  };
  e.ReadPathDatos = [](const std::string& folder, const std::string& product) {
    EXPECT_EQ(product, "VXW");
    return app_test::DefaultFolder(env::ConfiguredFolderId::Datos, folder);
  };
  return e;
}

// Start-up's two proposals in a row: the accounting program's folder, then the kind's.
app::PackageKind Propose(const std::string& packageFileName, const std::map<std::string, std::string>& shortcuts) {
  const app::InstallerEnvironment e = Installed(shortcuts);
  return app::ApplyPackageKind(packageFileName, app::ProposeProgramFolder(e, "C:\\QUOR\\RURAR"), e);
}

}  // namespace

TEST(PackageKind, ProposalsByNameAndInstalledProducts) {
  const std::map<std::string, std::string> none;
  const std::map<std::string, std::string> accounting{{"VXW", "D:\\CONT\\RURAR\\"}};
  const std::map<std::string, std::string> both{{"VXW", "D:\\CONT\\RURAR\\"}, {"SOCEST", "E:\\SOC\\RURAR\\"}};
  struct Case {
    const char* name;
    const std::map<std::string, std::string>* shortcuts;
    const char* folder;
    bool relocateBtrieve;
  };
  const Case cases[] = {
      {"RURAR2013.EXE", &none, "C:\\QUOR\\RURAR", false},
      {"VXW12.EXE", &accounting, "D:\\CONT\\RURAR\\", false},
      {"AEAT-390-12.EXE", &none, "C:\\QUOR\\ModulosAEAT\\", false},
      {"AEAT-390-12.EXE", &accounting, "D:\\CONT\\ModulosAEAT\\", false},
      {"VXMOTORDB.EXE", &accounting, "D:\\CONT\\Externos\\", false},
      {"VXMAESTRO.EXE", &accounting, "D:\\CONT\\RURAR\\Programa\\Maestro\\", false},
      {"VXMAESTRO.EXE", &none, "C:\\QUOR\\RURAR\\Programa\\Maestro\\", false},
      {"BTRIEVE.EXE", &accounting, "D:\\CONT\\Btrieve\\", false},
      {"VXBANCOS.EXE", &accounting, "D:\\CONT\\RURAR\\Datos\\", false},
      // Form 201 goes beside the state corporate-tax program, wherever the accounting is.
      {"AEAT-201-13.EXE", &both, "E:\\SOC\\ModulosAEAT\\", false},
      {"AEAT-390-12.EXE", &both, "D:\\CONT\\ModulosAEAT\\", false},
      {"AEAT-201-13.EXE", &accounting, "D:\\CONT\\ModulosAEAT\\", false},
      // The corporate-tax programs; the name is upper-cased before the search.
      {"socbiz2013.exe", &none, "C:\\QUOR\\RURAR", true},
      {"SOCEST2013.EXE", &both, "E:\\SOC\\RURAR\\", true},
      {"SOCEST-AEAT-201-13.EXE", &both, "E:\\SOC\\RURAR\\", true},
      // First row wins.
      {"SOCBIZ-SOCEST.EXE", &both, "D:\\CONT\\RURAR\\", true},
      {"BTRIEVE-VXBANCOS.EXE", &none, "C:\\QUOR\\Btrieve\\", false},
      {"VXMAESTRO-AEAT-390-12.EXE", &none, "C:\\QUOR\\RURAR\\Programa\\Maestro\\", false},
      {"AEAT-INF-12-VXMOTORDB.EXE", &none, "C:\\QUOR\\ModulosAEAT\\", false},
  };
  for (const Case& c : cases) {
    const app::PackageKind kind = Propose(c.name, *c.shortcuts);
    EXPECT_EQ(kind.Folder, c.folder) << c.name;
    EXPECT_EQ(kind.RelocateBtrieve, c.relocateBtrieve) << c.name;
  }
}

TEST(PackageKind, Form201KeepsTheFolderWhenTheCorporateProposalIsTheDrivesDefault) {
  // A corporate-tax shortcut whose program is gone proposes its drive's default folder:
  // the exact text of F's drive + "\QUOR\RURAR" leaves F as it is ...
  const app::InstallerEnvironment same = Installed({{"SOCEST", "D:\\QUOR\\RURAR"}});
  EXPECT_EQ(app::ApplyPackageKind("AEAT-201-13.EXE", "D:\\CONT\\RURAR\\", same).Folder, "D:\\CONT\\ModulosAEAT\\");
  // ... and the comparison is exact, case included.
  const app::InstallerEnvironment lower = Installed({{"SOCEST", "D:\\quor\\rurar"}});
  EXPECT_EQ(app::ApplyPackageKind("AEAT-201-13.EXE", "D:\\CONT\\RURAR\\", lower).Folder, "D:\\quor\\ModulosAEAT\\");
  const app::InstallerEnvironment other = Installed({{"SOCEST", "E:\\QUOR\\RURAR"}});
  EXPECT_EQ(app::ApplyPackageKind("AEAT-201-13.EXE", "D:\\CONT\\RURAR\\", other).Folder, "E:\\QUOR\\ModulosAEAT\\");
}

TEST(ParentFolder, AbsoluteFormWithoutItsLastFolder) {
  struct Case {
    const char* folder;
    const char* parent;
  };
  const Case cases[] = {
      {"C:\\QUOR\\RURAR", "C:\\QUOR\\"},
      {"C:\\QUOR\\RURAR\\", "C:\\QUOR\\"},
      {"C:\\QUOR\\.\\RURAR\\..\\RURAR", "C:\\QUOR\\"},
      {"RURAR", "C:\\CUR\\"},  // relative to the current folder
      {"\\\\srv\\cuentas\\RURAR\\", "\\\\srv\\cuentas\\"},
      // A one-letter folder is not its own parent, and a root is its own parent.
      {"D:\\R\\", "D:\\"},
      {"D:\\A\\B", "D:\\A\\"},
      {"C:\\QUOR", "C:\\"},
      {"C:\\", "C:\\"},
      {"\\\\srv\\cuentas\\", "\\\\srv\\cuentas\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(app::ParentFolder(c.folder, app_test::ExpandLikeWindows), c.parent) << c.folder;
}

TEST(ParentFolder, WithTheSystemsOwnExpansion) {
  testing_support::TempDir temp;
  EXPECT_EQ(app::ParentFolder(temp / "RURAR\\..\\RURAR", os::ExpandFileName), os::ExpandFileName(temp.Path()) + "\\");
}

TEST(OwnArchivePath, FolderAndLocaleUpperCasedNameCutTo255) {
  const app::OwnArchivePath own = app::SplitOwnArchivePath(Es("C:\\Descargas\\aeat-390-12 año.exe"));
  EXPECT_EQ(own.OwnFolder, "C:\\Descargas\\");
  EXPECT_EQ(own.PackageFileName, Es("AEAT-390-12 AÑO.EXE"));

  const std::string longFolder = "C:\\" + std::string(300, 'a') + "\\";
  const std::string longName = std::string(300, 'b') + ".exe";
  const app::OwnArchivePath cut = app::SplitOwnArchivePath(longFolder + longName);
  EXPECT_EQ(cut.OwnFolder, longFolder.substr(0, 255));
  EXPECT_EQ(cut.PackageFileName, std::string(255, 'B'));
}
