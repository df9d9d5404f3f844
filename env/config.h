// The product line's configuration of an existing installation, read only: the folders
// its INI file configures, and the folder its desktop shortcut proposes for a new
// installation. Upper-casing here changes the letters a to z only.
#pragma once
#include <functional>
#include <string>

namespace env {

// Base name (without ".lnk") of a product's desktop shortcut; empty for unknown codes.
std::string ProductShortcutName(const std::string& productCode);

// The folder proposed for installing a product: found through its shortcut on Desktop,
// else Default unchanged. Throws only when the shell-link object is unavailable.
std::string ProposeInstallFolder(const std::string& productCode, const std::string& desktopFolder,
                                 const std::string& defaultFolder);
// The proposal once the shortcut is loaded (Code upper case): the folder above the target's
// folder when the target exists, else the working folder's drive, with "\QUOR\RURAR" added
// for the line's main products.
std::string FolderFromShortcut(const std::string& productCode, const std::string& workingFolder,
                               const std::string& target, bool targetExists);

// The installation's INI file, <FOLDER\>Programa\<NAME>. "VXW" (exactly) names the
// logged-on user's own "<USER>.INI" when it exists there, else "RURAR.INI"; any other
// argument is the file name itself.
std::string InstallationIniFile(const std::string& installFolder, const std::string& productOrIniName);
// The same rule with the user's own file name given (empty when the user has none).
std::string InstallationIniFile(const std::string& installFolder, const std::string& productOrIniName,
                                const std::string& userIniName);
// The folder that holds the INI files of an installation, upper-cased: "C:\QUOR\RURAR\Programa\".
std::string ProgramaFolder(const std::string& installFolder);
// "<USER>.INI" for an upper-case user name.
std::string UserIniName(const std::string& userName);

// The configured folders of an installation, each with a trailing backslash (unless its
// stored value is empty) and cut to 255 characters. A missing file, section or key gives
// the default; an empty value gives the empty text.
std::string ReadPathDatos(const std::string& installFolder, const std::string& productOrIniName);
std::string ReadPathBalances(const std::string& installFolder, const std::string& productOrIniName);
std::string ReadPathEstructurasMemoria(const std::string& installFolder, const std::string& productOrIniName);
std::string ReadPathConfigDeposito(const std::string& installFolder, const std::string& productOrIniName);
std::string ReadPathGenerador(const std::string& installFolder, const std::string& productOrIniName);
std::string ReadPathNomiAsto(const std::string& installFolder, const std::string& productOrIniName);
std::string ReadPathBtrieve(const std::string& installFolder, const std::string& productOrIniName);

// The rules behind the readers, on any source of INI values.
enum class ConfiguredFolderId { Datos, Balances, EstructurasMemoria, ConfigDeposito, Generador, NomiAsto, Btrieve };
// The value of Section/Key, or DefaultValue when the key is absent.
using IniValueReader =
    std::function<std::string(const std::string& section, const std::string& key, const std::string& defaultValue)>;
std::string ReadConfiguredFolder(ConfiguredFolderId folder, const std::string& installFolder,
                                 const IniValueReader& read);

}  // namespace env
