/*
 * Derives an installation's paths from plain text: the shortcut base name for a product code, the
 * install folder a shortcut points to, the INI file name, and each configured folder with its
 * default. ReadConfiguredFolder does no file access itself. It asks the given reader for each key,
 * and for most folders it reads the data folder first, since their defaults lie under it. The
 * platform code supplies the reader and the shortcut details.
 */
#include "env/config.h"

#include "os/path.h"
#include "os/text.h"

namespace env {

namespace {

// The installer keeps these folders in fixed texts of 255 characters.
constexpr size_t kFixedTextLength = 255;

// The cut comes after AddBackslash, so a value longer than 255 characters loses its trailing
// backslash along with the rest.
std::string FixedText(std::string text) {
  if (text.size() > kFixedTextLength) text.resize(kFixedTextLength);
  return text;
}

struct IniFolderKey {
  const char* Section;
  const char* Key;
  const char* Subfolder;  // UTF-8, under the data folder
};

// Btrieve, and any value the switch does not list, falls to the BTRIEVE section after the switch.
IniFolderKey KeyOf(ConfiguredFolderId folder) {
  switch (folder) {
    case ConfiguredFolderId::Balances: return {"PATH", "PATHBALANCES", "Estructuras"};
    case ConfiguredFolderId::EstructurasMemoria: return {"PATH", "PATHESTRUCTURASMEMORIA", "Estructuras"};
    // Spelt "PAHT" by the programs that write it; the "PATH" spelling is not read.
    case ConfiguredFolderId::ConfigDeposito: return {"DEPOSITOYLEGALIZACION", "PAHTCONFIGDEPOSITO", "Estructuras"};
    case ConfiguredFolderId::Generador: return {"PATH", "PATHGENERADOR", "Generador Informes"};
    case ConfiguredFolderId::NomiAsto: return {"PATH", "PATHNOMIASTO", "Asientos Nóminas"};
    case ConfiguredFolderId::Datos: return {"PATH", "PATHDATOS", "Datos"};
    case ConfiguredFolderId::Btrieve: break;
  }
  return {"BTRIEVE", "PATHBTRIEVE", "Btrieve"};
}

// The comparison is exact, so callers pass the code already upper-cased.
bool IsMainProduct(const std::string& code) { return code == "VXW" || code == "SOCBIZ" || code == "SOCEST"; }

}  // namespace

std::string ProductShortcutName(const std::string& productCode) {
  struct Row {
    const char* Code;
    const char* Name;  // UTF-8
  };
  static const Row kRows[] = {
      {"VXW", "RurarQuor"},
      {"SOCBIZ", "Sociedades Bizkaia Quor"},
      {"SOCEST", "Sociedades Estatal Quor"},
      // Sibling products of the line; the installer itself never asks for them.
      {"FQ", "Facturación Quor"},
      {"FP", "Facturación Profesional Quor"},
      {"PQ", "Presupuestos Quor"},
      {"NQ", "Nóminas Quor"},
  };
  // Codes match without regard to ASCII case: "socbiz" finds the same row as "SOCBIZ".
  std::string code = os::UpperAscii(productCode);
  for (const Row& row : kRows)
    if (code == row.Code) return Es(row.Name);
  return std::string();
}

std::string FolderFromShortcut(const std::string& productCode, const std::string& workingFolder,
                               const std::string& target, bool targetExists) {
  if (targetExists) {
    std::string targetFolder = os::ExtractFilePath(target);  // ...\RURAR\Programa\ .
    // Dropping the trailing backslash makes the next ExtractFilePath step up one level instead of
    // returning the same folder.
    if (targetFolder.size() > 1 && targetFolder.back() == '\\') targetFolder.pop_back();
    return os::AddBackslash(os::ExtractFilePath(targetFolder));  // ...\RURAR\ .
  }
  std::string drive = os::ExtractFileDrive(workingFolder);
  // This branch adds no trailing backslash, unlike the one above.
  return IsMainProduct(productCode) ? drive + "\\QUOR\\RURAR" : drive;
}

std::string ProgramaFolder(const std::string& installFolder) {
  return os::UpperAscii(os::AddBackslash(installFolder) + "Programa\\");
}

std::string UserIniName(const std::string& userName) { return os::UpperAscii(userName + ".INI"); }

std::string InstallationIniFile(const std::string& installFolder, const std::string& productOrIniName,
                                const std::string& userIniName) {
  std::string name = productOrIniName;
  // Only the exact "VXW" switches to the user's file; "vxw" names a file called VXW. Example:
  // folder "c:\quor\rurar", "VXW" and no user file give "C:\QUOR\RURAR\Programa\RURAR.INI".
  if (productOrIniName == "VXW") name = userIniName.empty() ? "RURAR.INI" : userIniName;
  return os::UpperAscii(os::AddBackslash(installFolder)) + "Programa\\" + os::UpperAscii(name);
}

std::string ReadConfiguredFolder(ConfiguredFolderId folder, const std::string& installFolder,
                                 const IniValueReader& read) {
  const std::string base = os::UpperAscii(os::AddBackslash(installFolder));
  const IniFolderKey key = KeyOf(folder);
  std::string value;
  if (folder == ConfiguredFolderId::Datos) {
    value = read(key.Section, key.Key, base + "Datos\\");
  } else if (folder == ConfiguredFolderId::Btrieve) {
    // The installation's parent: C:\QUOR\RURAR\ gives C:\QUOR\ .
    std::string withoutBackslash = base.empty() ? base : base.substr(0, base.size() - 1);
    std::string parent = os::AddBackslash(os::ExtractFilePath(withoutBackslash));
    value = read(key.Section, key.Key, parent + Es(key.Subfolder));
  } else {
    const IniFolderKey datos = KeyOf(ConfiguredFolderId::Datos);
    // The data folder is read from the same source first, with "<BASE>Datos" as its default. So a
    // Datos key of "D:\DATOS" moves every default under "D:\DATOS\" followed by that folder's
    // subfolder.
    std::string dataFolder = os::AddBackslash(read(datos.Section, datos.Key, base + "Datos"));
    value = read(key.Section, key.Key, dataFolder + Es(key.Subfolder));
  }
  return FixedText(os::AddBackslash(value));
}

}  // namespace env
