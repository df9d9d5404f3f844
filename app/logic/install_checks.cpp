/*
 * Runs the install command's checks on the installed program before anything is written, and reads
 * the folders that the per-file routing uses. CheckInstalledProgram finds the module's main file
 * under Programa, checks that it and any companion files present can be replaced, and refuses an
 * update when the program is missing. It then compares versions and asks through Confirm before
 * letting an older package replace a newer one. Every query goes through the InstallerEnvironment
 * passed in, so its members must be set beforehand.
 */
#include "app/logic/install_checks.h"

#include <cmath>
#include <cstdio>

#include "os/errors.h"
#include "os/path.h"
#include "os/text.h"

namespace app {

namespace {

const char* const kTwoLineBreaks = "\r\n\r\n";

}  // namespace

std::string InstallFolderOf(const std::string& typedFolder, const InstallerEnvironment& e) {
  // Not cut to 255 characters: the checks must look at the folder the files go to.
  return e.ExpandFileName(typedFolder);
}

std::string MainFileOf(const std::string& targetModule) {
  const std::string module = os::UpperAscii(targetModule);
  if (module.empty()) return std::string();
  // RURAR is the one module whose main file is an executable, and the two SOC modules map to
  // differently named packages.
  if (module == "RURAR") return "RURAR.EXE";
  if (module == "SOCBIZ") return "IMPUEBIZ.BPL";
  if (module == "SOCEST") return "IMPUEEST.BPL";
  return module + ".BPL";
}

std::string ProgramFilePath(const std::string& installFolder, const std::string& fileName) {
  return os::AddBackslash(installFolder) + "Programa\\" + fileName;
}

std::vector<std::string> CompanionFiles(const std::string& installFolder, const std::string& mainFile) {
  std::vector<std::string> files;
  if (os::UpperAscii(mainFile) != "RURAR.EXE") return files;
  for (int n = 1; n <= 4; ++n) {
    char name[16];
    // For n from 1 to 4 this builds "RURAR001.BPL" to "RURAR004.BPL"; twelve characters fit the
    // 16-byte buffer.
    std::snprintf(name, sizeof name, "RURAR%03d.BPL", n);
    files.push_back(ProgramFilePath(installFolder, name));
  }
  return files;
}

void CheckReplaceable(const std::string& path, const InstallerEnvironment& e) {
  if (e.IsFileReadOnly(path))
    throw EInstallRefused(InstallRefusal::MainFileLocked,
                          "El Fichero " + path + kTwoLineBreaks + Es("es de Sólo Lectura. Instalación Cancelada"));
  if (e.IsFileInUse(path))
    throw EInstallRefused(InstallRefusal::MainFileLocked,
                          "El Fichero " + path + kTwoLineBreaks + Es("está en Uso. Instalación Cancelada"));
}

// For example, an installed 10.05 and a package value just below 10.05 both round to 1005
// hundredths, so the installed version is not later and no question is asked.
bool IsLaterVersion(double installed, double package) {
  // The installed version is major + minor / 100 in a double; the package's comes from
  // the header's 6-byte real, whose nearest value to 10.05 is not the double's. Both
  // carry two decimals, so they are compared as whole hundredths: equal versions are
  // equal whatever their binary forms.
  return std::round(installed * 100) > std::round(package * 100);
}

void CheckInstalledProgram(const std::string& installFolder, const std::string& targetModule, bool updatePackage,
                           double packageVersion, const InstallerEnvironment& e) {
  const std::string mainFile = MainFileOf(targetModule);
  if (mainFile.empty()) return;
  const std::string program = ProgramFilePath(installFolder, mainFile);
  // Replaceability is checked only when the main file exists. Companion files that are missing are
  // skipped rather than refused.
  const bool installed = e.FileExists(program);
  if (installed) {
    CheckReplaceable(program, e);
    for (const std::string& companion : CompanionFiles(installFolder, mainFile))
      if (e.FileExists(companion)) CheckReplaceable(companion, e);
  }
  // This runs after the replaceability checks, so a locked main file is reported before anything
  // else.
  if (updatePackage && !installed)
    throw EInstallRefused(InstallRefusal::ProgramMissing, Es("No se encontró el Programa:") + kTwoLineBreaks + program);
  // A missing program counts as version 0, so a package with a positive version never triggers the
  // question. GetProgramVersion is called only for a program that exists.
  const double installedVersion = installed ? e.GetProgramVersion(program) : 0;
  if (IsLaterVersion(installedVersion, packageVersion) &&
      !e.Confirm(Es("La Versión Instalada es Mayor que la Actual. ¿Deseas Continuar?")))
    Abort();
}

DestinationFolderSet ReadDestinationFolders(const std::string& extractPath, const InstallerEnvironment& e) {
  // The trailing backslash is added once here, so each of the six readers gets the same folder
  // text.
  const std::string folder = os::AddBackslash(extractPath);
  DestinationFolderSet f;
  f.Datos = e.ReadPathDatos(folder, "VXW");
  f.Balances = e.ReadPathBalances(folder, "VXW");
  f.EstructurasMemoria = e.ReadPathEstructurasMemoria(folder, "VXW");
  f.ConfigDeposito = e.ReadPathConfigDeposito(folder, "VXW");
  f.Generador = e.ReadPathGenerador(folder, "VXW");
  f.NomiAsto = e.ReadPathNomiAsto(folder, "VXW");
  return f;
}

}  // namespace app
