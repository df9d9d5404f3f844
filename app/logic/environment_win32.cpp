/*
 * Fills an InstallerEnvironment with the env/ and os/ functions for Windows, one service per
 * member, so the install decisions run against the real machine. Confirm is the only member not
 * set here. A caller that runs CheckInstalledProgram must set it first.
 */
#include "app/logic/environment.h"

#include "env/config.h"
#include "env/shortcuts.h"
#include "env/utils.h"
#include "os/fs.h"

namespace app {

InstallerEnvironment WindowsEnvironment() {
  InstallerEnvironment e;
  e.ExpandFileName = os::ExpandFileName;
  e.GetDesktopFolder = env::GetDesktopFolder;
  e.ProposeInstallFolder = env::ProposeInstallFolder;
  e.FileExists = os::FileExists;
  e.IsFileReadOnly = env::IsFileReadOnly;
  e.IsFileInUse = env::IsFileInUse;
  e.GetProgramVersion = env::GetProgramVersion;
  e.ReadPathDatos = env::ReadPathDatos;
  e.ReadPathBalances = env::ReadPathBalances;
  e.ReadPathEstructurasMemoria = env::ReadPathEstructurasMemoria;
  e.ReadPathConfigDeposito = env::ReadPathConfigDeposito;
  e.ReadPathGenerador = env::ReadPathGenerador;
  e.ReadPathNomiAsto = env::ReadPathNomiAsto;
  e.ReadPathBtrieve = env::ReadPathBtrieve;
  e.CreatePackageShortcuts = [](const std::string& module, const std::string& folder) {
    env::CreatePackageShortcuts(module, folder);
  };
  return e;
}

}  // namespace app
