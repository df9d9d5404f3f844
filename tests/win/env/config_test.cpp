// The installation's INI files read through the system's INI reader, and the folder
// proposal through real shortcuts on a scratch desktop.
#include <gtest/gtest.h>

#include <string>

#include "env/config.h"
#include "env/shortcuts_win32.h"
#include "env/utils.h"
#include "os/text.h"
#include "tests/win/env/env_fixture.h"

using envtest::ScratchFolder;

namespace {

// An installation under a scratch folder: <scratch>QUOR\RURAR\ with its Programa folder.
class Installation : public ::testing::Test {
 protected:
  Installation() { scratch_.Make("QUOR\\RURAR\\Programa\\"); }
  void WriteIni(const std::string& name, const std::string& text) {
    envtest::WriteBytes(folder_ + "Programa\\" + name, text);
  }
  std::string Upper(const std::string& text) { return os::UpperAscii(text); }

  ScratchFolder scratch_;
  const std::string folder_ = scratch_.Path() + "QUOR\\RURAR\\";
};

}  // namespace

TEST_F(Installation, WithoutIniFilesEveryFolderIsItsDefault) {
  const std::string base = Upper(folder_);
  EXPECT_EQ(env::ReadPathDatos(folder_, "VXW"), base + "Datos\\");
  EXPECT_EQ(env::ReadPathBalances(folder_, "VXW"), base + "Datos\\Estructuras\\");
  EXPECT_EQ(env::ReadPathEstructurasMemoria(folder_, "VXW"), base + "Datos\\Estructuras\\");
  EXPECT_EQ(env::ReadPathConfigDeposito(folder_, "VXW"), base + "Datos\\Estructuras\\");
  EXPECT_EQ(env::ReadPathGenerador(folder_, "VXW"), base + "Datos\\Generador Informes\\");
  EXPECT_EQ(env::ReadPathNomiAsto(folder_, "VXW"), base + Es("Datos\\Asientos Nóminas\\"));
  EXPECT_EQ(env::ReadPathBtrieve(folder_, "VXW"), Upper(scratch_.Path()) + "QUOR\\Btrieve\\");
  // The same on a drive where nothing is installed.
  EXPECT_EQ(env::ReadPathGenerador("C:\\QUOR\\RURAR\\", "VXW"), "C:\\QUOR\\RURAR\\Datos\\Generador Informes\\");
  EXPECT_EQ(env::ReadPathBtrieve("C:\\QUOR\\RURAR\\", "VXW"), "C:\\QUOR\\Btrieve\\");
}

TEST_F(Installation, SubfoldersFollowTheConfiguredDataFolder) {
  WriteIni("RURAR.INI", "[PATH]\r\nPATHDATOS=D:\\DATOS\r\n");
  EXPECT_EQ(env::ReadPathDatos(folder_, "VXW"), "D:\\DATOS\\");
  EXPECT_EQ(env::ReadPathBalances(folder_, "VXW"), "D:\\DATOS\\Estructuras\\");
  EXPECT_EQ(env::ReadPathConfigDeposito(folder_, "VXW"), "D:\\DATOS\\Estructuras\\");
  EXPECT_EQ(env::ReadPathGenerador(folder_, "VXW"), "D:\\DATOS\\Generador Informes\\");
}

TEST_F(Installation, StoredValuesEmptyValuesAndTheMisspeltDepositKey) {
  WriteIni("RURAR.INI",
           "[PATH]\r\n"
           "PATHDATOS=D:\\DATOS\\\r\n"
           "PATHBALANCES=\r\n"
           "PATHESTRUCTURASMEMORIA=Memoria\r\n"  // relative: used as stored
           "PATHNOMIASTO=E:\\N\xF3minas\r\n"     // code page 1252, as the programs write it
           "PAHTCONFIGDEPOSITO=X:\\WRONG SECTION\r\n"
           "[DEPOSITOYLEGALIZACION]\r\n"
           "PATHCONFIGDEPOSITO=X:\\WRONG SPELLING\r\n"
           "[BTRIEVE]\r\n"
           "PATHBTRIEVE=F:\\Btrieve\\\r\n");
  EXPECT_EQ(env::ReadPathBalances(folder_, "VXW"), "");
  EXPECT_EQ(env::ReadPathEstructurasMemoria(folder_, "VXW"), "Memoria\\");
  EXPECT_EQ(env::ReadPathNomiAsto(folder_, "VXW"), Es("E:\\Nóminas\\"));
  EXPECT_EQ(env::ReadPathConfigDeposito(folder_, "VXW"), "D:\\DATOS\\Estructuras\\");
  EXPECT_EQ(env::ReadPathBtrieve(folder_, "VXW"), "F:\\Btrieve\\");

  WriteIni("RURAR.INI", "[DEPOSITOYLEGALIZACION]\r\nPAHTCONFIGDEPOSITO=G:\\Deposito\r\n");
  EXPECT_EQ(env::ReadPathConfigDeposito(folder_, "VXW"), "G:\\Deposito\\");
}

TEST_F(Installation, LongValuesAreCutTo255Characters) {
  const std::string longFolder = "D:\\" + std::string(300, 'x');
  WriteIni("RURAR.INI", "[PATH]\r\nPATHDATOS=" + longFolder + "\r\n");
  EXPECT_EQ(env::ReadPathDatos(folder_, "VXW"), longFolder.substr(0, 255));
  EXPECT_EQ(env::ReadPathGenerador(folder_, "VXW"), longFolder.substr(0, 255));
}

TEST_F(Installation, TheUsersOwnFileReplacesTheSharedOne) {
  const std::string user = env::GetCurrentUserName();
  WriteIni("RURAR.INI", "[PATH]\r\nPATHDATOS=D:\\COMPARTIDO\r\n");
  EXPECT_EQ(env::InstallationIniFile(folder_, "VXW"), Upper(folder_) + "Programa\\RURAR.INI");
  EXPECT_EQ(env::ReadPathDatos(folder_, "VXW"), "D:\\COMPARTIDO\\");

  // The logged-on user's file; the extension written in lower case: names are compared without case.
  WriteIni(user + ".ini", "[PATH]\r\nPATHDATOS=D:\\PROPIO\r\n");
  EXPECT_EQ(env::InstallationIniFile(folder_, "VXW"), Upper(folder_) + "Programa\\" + user + ".INI");
  EXPECT_EQ(env::ReadPathDatos(folder_, "VXW"), "D:\\PROPIO\\");
  // Its keys alone count: a key only the shared file has takes its default.
  EXPECT_EQ(env::ReadPathBtrieve(folder_, "VXW"), Upper(scratch_.Path()) + "QUOR\\Btrieve\\");

  // "VXW" is recognised only as written; any other text names the file itself.
  EXPECT_EQ(env::ReadPathDatos(folder_, "vxw"), Upper(folder_) + "Datos\\");
  EXPECT_EQ(env::ReadPathDatos(folder_, "rurar.ini"), "D:\\COMPARTIDO\\");
}

namespace {

// A scratch desktop and the shortcuts on it, written through the shell-link object.
class Desktop : public ::testing::Test {
 protected:
  void WriteLink(const std::string& name, const std::string& target, const std::string& workingFolder) {
    env::win32::ShellLink link;
    ASSERT_TRUE(link.SetPath(target));
    ASSERT_TRUE(link.SetWorkingDirectory(workingFolder));
    ASSERT_TRUE(link.Save(desktop_ + name));
  }
  // An installed program: <scratch>QUOR\RURAR\Programa\<program>.
  std::string Install(const std::string& program) {
    std::string path = scratch_.Make("QUOR\\RURAR\\Programa\\") + program;
    envtest::WriteBytes(path, "MZ");
    return path;
  }

  ScratchFolder scratch_;
  const std::string desktop_ = scratch_.Make("Desktop\\");
  const std::string default_ = "C:\\QUOR\\RURAR\\";
};

}  // namespace

TEST_F(Desktop, WithoutAShortcutTheDefaultStays) {
  EXPECT_EQ(env::ProposeInstallFolder("VXW", desktop_, default_), default_);
  EXPECT_EQ(env::ProposeInstallFolder("SOCEST", desktop_, default_), default_);
  EXPECT_EQ(env::ProposeInstallFolder("VXW", "", default_), default_);
  // A file of the shortcut's name that is no shortcut.
  envtest::WriteBytes(desktop_ + "RurarQuor.lnk", "not a shortcut");
  EXPECT_EQ(env::ProposeInstallFolder("VXW", desktop_, default_), default_);
}

TEST_F(Desktop, AnExistingTargetProposesTheFolderAboveItsFolder) {
  std::string target = Install("RURAR.EXE");
  WriteLink("RurarQuor.lnk", target, "E:\\ELSEWHERE");
  EXPECT_EQ(env::ProposeInstallFolder("vxw", desktop_, default_), scratch_.Path() + "QUOR\\RURAR\\");

  std::string socbiz = Install("IMPBIZ.EXE");
  WriteLink("Sociedades Bizkaia Quor.lnk", socbiz, "");
  EXPECT_EQ(env::ProposeInstallFolder("SOCBIZ", desktop_, default_), scratch_.Path() + "QUOR\\RURAR\\");
}

TEST_F(Desktop, TheAccountingProgramsSecondShortcutIsTheFallback) {
  WriteLink("Rurar Quor Win.lnk", Install("RURAR.EXE"), "");
  EXPECT_EQ(env::ProposeInstallFolder("VXW", desktop_, default_), scratch_.Path() + "QUOR\\RURAR\\");
  // The fallback is the accounting program's only.
  EXPECT_EQ(env::ProposeInstallFolder("SOCEST", desktop_, default_), default_);
  // And only when the first shortcut is missing.
  WriteLink("RurarQuor.lnk", "E:\\QUOR\\RURAR\\Programa\\RURAR.EXE", "E:\\QUOR\\RURAR\\Programa");
  EXPECT_EQ(env::ProposeInstallFolder("VXW", desktop_, default_), "E:\\QUOR\\RURAR");
}

TEST_F(Desktop, AMissingTargetProposesTheWorkingFoldersDrive) {
  WriteLink("RurarQuor.lnk", "E:\\QUOR\\RURAR\\Programa\\RURAR.EXE", "E:\\QUOR\\RURAR\\Programa");
  EXPECT_EQ(env::ProposeInstallFolder("VXW", desktop_, default_), "E:\\QUOR\\RURAR");
  // A sibling product of the line keeps the bare drive.
  WriteLink(Es("Facturación Quor.lnk"), "E:\\QUOR\\FACTU\\FACTU.EXE", "E:\\QUOR\\FACTU");
  EXPECT_EQ(env::ProposeInstallFolder("FQ", desktop_, default_), "E:");
  // A network working folder gives its \\server\share.
  WriteLink("Sociedades Estatal Quor.lnk", "E:\\QUOR\\RURAR\\Programa\\IMPEST.EXE",
            "\\\\servidor\\quor\\QUOR\\RURAR\\Programa");
  EXPECT_EQ(env::ProposeInstallFolder("SOCEST", desktop_, default_), "\\\\servidor\\quor\\QUOR\\RURAR");
  // Without a working folder there is no drive.
  WriteLink("Sociedades Bizkaia Quor.lnk", "E:\\QUOR\\RURAR\\Programa\\IMPBIZ.EXE", "");
  EXPECT_EQ(env::ProposeInstallFolder("SOCBIZ", desktop_, default_), "\\QUOR\\RURAR");
}
