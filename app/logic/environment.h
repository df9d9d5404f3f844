// What the installer's decisions ask of the machine, as a set of functions. The window
// and the unattended installer pass WindowsEnvironment() with their own answer to the
// question; tests pass their own, so
// the decisions are built and tested on every platform. Every member must be set before
// a decision that uses it runs.
#pragma once
#include <functional>
#include <string>

namespace app {

using PathQuestion = std::function<bool(const std::string& path)>;
using PathTransform = std::function<std::string(const std::string& path)>;
// A configured folder of the installation in InstallFolder (env/config.h's readers).
using FolderReader = std::function<std::string(const std::string& installFolder, const std::string& productOrIniName)>;

struct InstallerEnvironment {
  // The absolute form of a path, "." and ".." resolved.
  PathTransform ExpandFileName;
  std::function<std::string()> GetDesktopFolder;
  std::function<std::string(const std::string& productCode, const std::string& desktopFolder,
                            const std::string& defaultFolder)>
      ProposeInstallFolder;

  PathQuestion FileExists;  // a file, not a folder
  PathQuestion IsFileReadOnly;
  PathQuestion IsFileInUse;
  // Throws with a finished text when the file carries no version information.
  std::function<double(const std::string& path)> GetProgramVersion;
  // The OK/Cancel question of the warning kind; true for OK.
  std::function<bool(const std::string& question)> Confirm;
  // The package's shortcuts for the program installed in InstallFolder (env/shortcuts.h).
  std::function<void(const std::string& targetModule, const std::string& installFolder)> CreatePackageShortcuts;

  FolderReader ReadPathDatos;
  FolderReader ReadPathBalances;
  FolderReader ReadPathEstructurasMemoria;
  FolderReader ReadPathConfigDeposito;
  FolderReader ReadPathGenerador;
  FolderReader ReadPathNomiAsto;
  FolderReader ReadPathBtrieve;
};

#ifdef _WIN32
// The environment services of env/ and os/; Confirm is left for the caller to set.
InstallerEnvironment WindowsEnvironment();
#endif

}  // namespace app
