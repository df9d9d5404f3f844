// The checks of the install command before anything is written: the installed program's
// main file and its companions must be replaceable, an update needs the program, and an
// older package asks before it replaces a newer one. Then the folders the installation
// configures are read for the per-file routing.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "app/logic/destination_folders.h"
#include "app/logic/environment.h"
#include "os/errors.h"

namespace app {

// A refusal of the checks, told apart from other failures so that the unattended
// installer can answer each with its own exit code. The text is the one the window shows.
enum class InstallRefusal { MainFileLocked, ProgramMissing };
class EInstallRefused : public Exception {
 public:
  EInstallRefused(InstallRefusal reason, std::string message) : Exception(std::move(message)), Reason(reason) {}
  InstallRefusal Reason;
};

// The typed folder made absolute ("." and ".." resolved): the extraction folder and the
// install folder alike. Uses ExpandFileName.
std::string InstallFolderOf(const std::string& typedFolder, const InstallerEnvironment& environment);

// The main file of a target module (compared in ASCII upper case): "RURAR.EXE",
// "IMPUEBIZ.BPL", "IMPUEEST.BPL" or the module + ".BPL"; empty for an empty module.
std::string MainFileOf(const std::string& targetModule);
// <install folder>\Programa\<file>.
std::string ProgramFilePath(const std::string& installFolder, const std::string& fileName);
// The files checked with the main file: RURAR001.BPL .. RURAR004.BPL beside RURAR.EXE.
std::vector<std::string> CompanionFiles(const std::string& installFolder, const std::string& mainFile);

// Steps 3 to 8 of the install command, in their order; the first failing check ends
// them. Throws EInstallRefused for a main file or companion that is read-only or in use
// and for an update without its program, Exception with the finished text when the
// version cannot be read, and EAbort when the user does not confirm replacing a newer
// version. Nothing happens for an empty target module.
// Uses FileExists, IsFileReadOnly, IsFileInUse, GetProgramVersion and Confirm.
void CheckInstalledProgram(const std::string& installFolder, const std::string& targetModule, bool updatePackage,
                           double packageVersion, const InstallerEnvironment& environment);

// Throws EInstallRefused when the file is read-only, then when it is held open elsewhere.
void CheckReplaceable(const std::string& path, const InstallerEnvironment& environment);

// True when Installed is a later version than Package, at the two decimals versions carry.
bool IsLaterVersion(double installed, double package);

// The six configured folders of the installation in ExtractPath, read in their order
// (each reader called with AddBackslash(ExtractPath) and "VXW").
DestinationFolderSet ReadDestinationFolders(const std::string& extractPath, const InstallerEnvironment& environment);

}  // namespace app
