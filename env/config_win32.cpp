/*
 * Windows side of the installation configuration: reads configured folders through the system's
 * INI reader, finds the logged-on user's own INI file, and proposes an install folder from a
 * desktop shortcut. Each ReadPath function picks the INI file, wraps it in a reader, and hands
 * both to ReadConfiguredFolder. ProposeInstallFolder loads the shortcut and passes its working
 * folder and target to FolderFromShortcut.
 */
#include <windows.h>

#include <vector>

#include "env/config.h"
#include "env/shortcuts_win32.h"
#include "env/utils.h"
#include "env/utils_win32.h"
#include "os/fs.h"
#include "os/path.h"
#include "os/text.h"
#include "os/win32/path_text.h"

namespace env {

using win32::Narrow;
using win32::Wide;

namespace {

// Values of one INI file through the system's INI reader. A missing file is no error:
// every key then gives its default.
IniValueReader IniFileReader(const std::string& file) {
  // The file name is converted once and kept in the reader; section, key and default are converted
  // on each call.
  return [wideFile = Wide(file)](const std::string& section, const std::string& key, const std::string& defaultValue) {
    const std::wstring wideSection = Wide(section), wideKey = Wide(key), wideDefault = Wide(defaultValue);
    // The reader cuts values to the buffer and tells only by filling it: grow until it fits.
    for (DWORD size = 512;; size *= 2) {
      std::vector<wchar_t> value(size, L'\0');
      DWORD length = GetPrivateProfileStringW(wideSection.c_str(), wideKey.c_str(), wideDefault.c_str(), value.data(),
                                              size, wideFile.c_str());
      // When the value is cut, the reader returns size - 1, so length + 1 < size means it fit.
      // Sizes run 512, 1024 and so on up to 65536; a value still cut at 65536 characters is
      // returned as read.
      if (length + 1 < size || size >= 65536) return Narrow(std::wstring(value.data()));
    }
  };
}

std::string ReadFolder(ConfiguredFolderId folder, const std::string& installFolder,
                       const std::string& productOrIniName) {
  // Each call builds a new reader and chooses the file again, so a user INI created in between is
  // picked up.
  return ReadConfiguredFolder(folder, installFolder,
                              IniFileReader(InstallationIniFile(installFolder, productOrIniName)));
}

}  // namespace

std::string InstallationIniFile(const std::string& installFolder, const std::string& productOrIniName) {
  std::string userIni;
  if (productOrIniName == "VXW") {
    const std::wstring user = win32::CurrentUserWideName();
    // When the user name converts without loss, its upper-cased "<USER>.INI" is used only if that
    // file exists in the Programa folder.
    if (os::win32::Representable(user)) {
      std::string own = UserIniName(GetCurrentUserName());
      if (os::FileExists(ProgramaFolder(installFolder) + own)) userIni = own;
    } else {
      // A name code page 1252 lacks: the user's file goes by its short name when it exists.
      const std::wstring file = Wide(ProgramaFolder(installFolder)) + user + L".INI";
      std::string text;
      const DWORD attributes = GetFileAttributesW(file.c_str());
      // An entry counts only when it exists, is not a folder, and PathText can give its path as
      // text; the name part of that text becomes the INI name.
      if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
          os::win32::PathText(file, text))
        userIni = os::ExtractFileName(text);
    }
  }
  return InstallationIniFile(installFolder, productOrIniName, userIni);
}

std::string ReadPathDatos(const std::string& installFolder, const std::string& productOrIniName) {
  return ReadFolder(ConfiguredFolderId::Datos, installFolder, productOrIniName);
}
std::string ReadPathBalances(const std::string& installFolder, const std::string& productOrIniName) {
  return ReadFolder(ConfiguredFolderId::Balances, installFolder, productOrIniName);
}
std::string ReadPathEstructurasMemoria(const std::string& installFolder, const std::string& productOrIniName) {
  return ReadFolder(ConfiguredFolderId::EstructurasMemoria, installFolder, productOrIniName);
}
std::string ReadPathConfigDeposito(const std::string& installFolder, const std::string& productOrIniName) {
  return ReadFolder(ConfiguredFolderId::ConfigDeposito, installFolder, productOrIniName);
}
std::string ReadPathGenerador(const std::string& installFolder, const std::string& productOrIniName) {
  return ReadFolder(ConfiguredFolderId::Generador, installFolder, productOrIniName);
}
std::string ReadPathNomiAsto(const std::string& installFolder, const std::string& productOrIniName) {
  return ReadFolder(ConfiguredFolderId::NomiAsto, installFolder, productOrIniName);
}
std::string ReadPathBtrieve(const std::string& installFolder, const std::string& productOrIniName) {
  return ReadFolder(ConfiguredFolderId::Btrieve, installFolder, productOrIniName);
}

std::string ProposeInstallFolder(const std::string& productCode, const std::string& desktopFolder,
                                 const std::string& defaultFolder) {
  // Without a desktop the shortcut would be looked for in the current folder.
  if (desktopFolder.empty()) return defaultFolder;
  const std::string code = os::UpperAscii(productCode);
  // desktopFolder is joined as it is, so it must end with its separator; an unknown code leaves
  // only ".LNK" as the file name.
  std::string shortcut = os::UpperAscii(desktopFolder + ProductShortcutName(code) + ".lnk");
  // For "VXW" a second shortcut name is tried when the first is missing; whether that one exists
  // is left to Load.
  if (code == "VXW" && !os::FileExists(shortcut))
    shortcut = os::UpperAscii(os::AddBackslash(os::ExtractFilePath(shortcut)) + "Rurar Quor Win.lnk");

  win32::ShellLink link;
  if (!link.Load(shortcut)) return defaultFolder;
  const std::string workingFolder = link.WorkingDirectory();
  const std::string target = link.Path();
  // An empty target counts as missing, so the proposal falls back to the working folder's drive.
  return FolderFromShortcut(code, workingFolder, target, !target.empty() && os::FileExists(target));
}

}  // namespace env
