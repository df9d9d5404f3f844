// The configuration rules that need no system: shortcut names, the INI file name, the
// defaults of the configured folders and the proposal from a loaded shortcut.
#include <gtest/gtest.h>

#include <map>

#include "env/config.h"
#include "os/text.h"

// Codes match in any case, so socbiz and fq find their names; anything else gives an empty name,
// even a known name such as RURAR, a code with a trailing space or the prefix F.
TEST(ProductShortcutName, MainProductsSiblingsAndUnknownCodes) {
  EXPECT_EQ(env::ProductShortcutName("VXW"), "RurarQuor");
  EXPECT_EQ(env::ProductShortcutName("socbiz"), "Sociedades Bizkaia Quor");
  EXPECT_EQ(env::ProductShortcutName("SOCEST"), "Sociedades Estatal Quor");
  EXPECT_EQ(env::ProductShortcutName("fq"), Es("Facturación Quor"));
  EXPECT_EQ(env::ProductShortcutName("FP"), Es("Facturación Profesional Quor"));
  EXPECT_EQ(env::ProductShortcutName("PQ"), "Presupuestos Quor");
  EXPECT_EQ(env::ProductShortcutName("NQ"), Es("Nóminas Quor"));
  for (const char* unknown : {"", "RURAR", "VXW ", "F"}) EXPECT_EQ(env::ProductShortcutName(unknown), "") << unknown;
}

// The folder is upper-cased, given a trailing backslash when it lacks one, and followed by
// Programa; an empty folder leaves the result relative.
TEST(InstallationIniFile, TheUsersFileRurarIniOrTheNamedFile) {
  struct Case {
    const char* folder;
    const char* argument;
    const char* userIni;
    const char* file;
  };
  // Only the exact argument VXW picks the user's INI file, or RURAR.INI when that is empty; any
  // other argument, lower-case vxw included, is taken as the file name itself and upper-cased.
  const Case cases[] = {
      {"c:\\quor\\rurar", "VXW", "", "C:\\QUOR\\RURAR\\Programa\\RURAR.INI"},
      {"C:\\QUOR\\RURAR\\", "VXW", "MAITE.INI", "C:\\QUOR\\RURAR\\Programa\\MAITE.INI"},
      {"C:\\QUOR\\RURAR\\", "vxw", "MAITE.INI", "C:\\QUOR\\RURAR\\Programa\\VXW"},
      {"C:\\QUOR\\RURAR\\", "socbiz.ini", "MAITE.INI", "C:\\QUOR\\RURAR\\Programa\\SOCBIZ.INI"},
      {"", "VXW", "", "Programa\\RURAR.INI"},
  };
  for (const Case& c : cases) EXPECT_EQ(env::InstallationIniFile(c.folder, c.argument, c.userIni), c.file) << c.folder;
  // Letters a to z alone change case in the folder; the user's name keeps its accents.
  EXPECT_EQ(env::ProgramaFolder(Es("d:\\contabilidad años")), Es("D:\\CONTABILIDAD AñOS\\PROGRAMA\\"));
  EXPECT_EQ(env::UserIniName(Es("JOSÉ")), Es("JOSÉ.INI"));
}

namespace {

// INI values from a table; absent keys give the default, as the system's reader does.
env::IniValueReader Values(std::map<std::string, std::string> values) {
  return [values](const std::string& section, const std::string& key, const std::string& defaultValue) {
    // Keys are looked up as SECTION/KEY, so a value stored under another section or with another
    // spelling is never found and the default comes back.
    auto found = values.find(section + "/" + key);
    return found == values.end() ? defaultValue : found->second;
  };
}

using F = env::ConfiguredFolderId;

}  // namespace

TEST(ConfiguredFolders, DefaultsWithoutAnyKey) {
  struct Case {
    F folder;
    const char* installFolder;
    const char* expected;  // UTF-8
  };
  const Case cases[] = {
      {F::Datos, "C:\\QUOR\\RURAR\\", "C:\\QUOR\\RURAR\\Datos\\"},
      {F::Balances, "c:\\quor\\rurar", "C:\\QUOR\\RURAR\\Datos\\Estructuras\\"},
      {F::EstructurasMemoria, "C:\\QUOR\\RURAR\\", "C:\\QUOR\\RURAR\\Datos\\Estructuras\\"},
      {F::ConfigDeposito, "C:\\QUOR\\RURAR\\", "C:\\QUOR\\RURAR\\Datos\\Estructuras\\"},
      {F::Generador, "C:\\QUOR\\RURAR\\", "C:\\QUOR\\RURAR\\Datos\\Generador Informes\\"},
      {F::NomiAsto, "C:\\QUOR\\RURAR\\", "C:\\QUOR\\RURAR\\Datos\\Asientos Nóminas\\"},
      {F::Btrieve, "C:\\QUOR\\RURAR\\", "C:\\QUOR\\Btrieve\\"},
      {F::Btrieve, "c:\\quor\\rurar", "C:\\QUOR\\Btrieve\\"},
      {F::Btrieve, "C:\\RURAR\\", "C:\\Btrieve\\"},
      {F::Btrieve, "C:\\", "C:\\Btrieve\\"},
      {F::Btrieve, "\\\\servidor\\quor\\RURAR", "\\\\SERVIDOR\\QUOR\\Btrieve\\"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(env::ReadConfiguredFolder(c.folder, c.installFolder, Values({})), Es(c.expected)) << c.installFolder;
}

TEST(ConfiguredFolders, StoredValuesTheirSectionsAndTheCut) {
  // Only the data, generator and balances keys are meant to be found; the other three are in a
  // wrong section or spelling, so their folders fall back to defaults.
  auto read = Values({{"PATH/PATHDATOS", "D:\\DATOS"},
                      {"PATH/PATHGENERADOR", "informes"},
                      {"PATH/PATHBALANCES", ""},
                      {"PATH/PAHTCONFIGDEPOSITO", "X:\\WRONG SECTION"},
                      {"DEPOSITOYLEGALIZACION/PATHCONFIGDEPOSITO", "X:\\WRONG SPELLING"},
                      {"PATH/PATHBTRIEVE", "X:\\WRONG SECTION"}});
  EXPECT_EQ(env::ReadConfiguredFolder(F::Datos, "C:\\QUOR\\RURAR\\", read), "D:\\DATOS\\");
  // A stored folder gets a trailing backslash but keeps its case, and it stays relative when
  // stored relative.
  EXPECT_EQ(env::ReadConfiguredFolder(F::Generador, "C:\\QUOR\\RURAR\\", read), "informes\\");
  // A key stored empty gives an empty folder, not the default.
  EXPECT_EQ(env::ReadConfiguredFolder(F::Balances, "C:\\QUOR\\RURAR\\", read), "");
  EXPECT_EQ(env::ReadConfiguredFolder(F::ConfigDeposito, "C:\\QUOR\\RURAR\\", read), "D:\\DATOS\\Estructuras\\");
  EXPECT_EQ(env::ReadConfiguredFolder(F::Btrieve, "C:\\QUOR\\RURAR\\", read), "C:\\QUOR\\Btrieve\\");

  // An empty data folder leaves the subfolders relative, as stored.
  EXPECT_EQ(env::ReadConfiguredFolder(F::EstructurasMemoria, "C:\\QUOR\\RURAR\\", Values({{"PATH/PATHDATOS", ""}})),
            "Estructuras\\");

  // Results are cut to 255 characters after the backslash and any subfolder are added. The
  // 263-character data folder and the subfolder built on it both come back as its first 255
  // characters, while a 254-character Btrieve folder keeps room for its backslash.
  const std::string longFolder = "D:\\" + std::string(260, 'd');
  auto longValues = Values({{"PATH/PATHDATOS", longFolder}, {"BTRIEVE/PATHBTRIEVE", longFolder.substr(0, 254)}});
  EXPECT_EQ(env::ReadConfiguredFolder(F::Datos, "C:\\Q\\", longValues), longFolder.substr(0, 255));
  EXPECT_EQ(env::ReadConfiguredFolder(F::NomiAsto, "C:\\Q\\", longValues), longFolder.substr(0, 255));
  EXPECT_EQ(env::ReadConfiguredFolder(F::Btrieve, "C:\\Q\\", longValues), longFolder.substr(0, 254) + "\\");
}

TEST(FolderFromShortcut, TargetFolderParentOrTheWorkingFoldersDrive) {
  struct Case {
    const char* code;
    const char* workingFolder;
    const char* target;
    bool targetExists;
    const char* expected;
  };
  // A target that exists gives a folder ending in a backslash, taken from its own path. Otherwise
  // the working folder's drive, in the case written, is followed by \QUOR\RURAR for VXW, SOCBIZ
  // and SOCEST, and a network path counts \\servidor\quor as its drive. The FQ row gets only E:,
  // and the NQ row, whose working folder has no drive, gets nothing.
  const Case cases[] = {
      {"VXW", "E:\\X", "D:\\QUOR\\RURAR\\Programa\\RURAR.EXE", true, "D:\\QUOR\\RURAR\\"},
      {"FQ", "", "D:\\QUOR\\FACTU\\Programa\\FACTU.EXE", true, "D:\\QUOR\\FACTU\\"},
      {"VXW", "", "D:\\RURAR.EXE", true, "D:\\"},
      {"VXW", "E:\\QUOR\\RURAR\\Programa", "E:\\QUOR\\RURAR\\Programa\\RURAR.EXE", false, "E:\\QUOR\\RURAR"},
      {"SOCBIZ", "e:\\", "", false, "e:\\QUOR\\RURAR"},
      {"SOCEST", "\\\\servidor\\quor\\RURAR\\Programa", "", false, "\\\\servidor\\quor\\QUOR\\RURAR"},
      {"FQ", "E:\\QUOR\\RURAR\\Programa", "E:\\QUOR\\FACTU.EXE", false, "E:"},
      {"VXW", "", "", false, "\\QUOR\\RURAR"},
      {"NQ", "Programa", "", false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(env::FolderFromShortcut(c.code, c.workingFolder, c.target, c.targetExists), c.expected)
        << c.code << " " << c.workingFolder << " " << c.target;
}
