// The package kind: the upper-cased file name of the installer's own executable decides
// the proposed installation folder and whether the database engine's files are moved
// beside the installation. Decided once, at start-up.
#pragma once
#include <string>

#include "app/logic/environment.h"

namespace app {

// The installer's own executable path split as the window keeps it: the folder with its
// trailing backslash, and the file name upper-cased with the locale-aware rules, each
// cut to 255 characters.
struct OwnArchivePath {
  std::string OwnFolder;
  std::string PackageFileName;
};
OwnArchivePath SplitOwnArchivePath(const std::string& executablePath);

// The first proposal, before the package kind is known: the folder of an installed
// accounting program (through its desktop shortcut), else FolderText unchanged.
std::string ProposeProgramFolder(const InstallerEnvironment& environment, const std::string& folderText);

struct PackageKind {
  std::string Folder;            // the text for the folder entry
  bool RelocateBtrieve = false;  // the corporate-tax packages
  std::string Row;               // the text of the row that decided ("SOCBIZ" ...), empty for none
};

// The package-kind table applied to PackageFileName (first matching row wins); Folder is
// the folder entry's current text, and stays when no row matches.
// Uses ExpandFileName, GetDesktopFolder, ProposeInstallFolder, ReadPathBtrieve and
// ReadPathDatos of the environment.
PackageKind ApplyPackageKind(const std::string& packageFileName, const std::string& folder,
                             const InstallerEnvironment& environment);

// The folder above Folder, with a trailing backslash: C:\QUOR\RURAR gives C:\QUOR\.
// Folder is made absolute first; a root ("C:\", "\\server\share\") is its own parent.
std::string ParentFolder(const std::string& folder, const PathTransform& expandFileName);

}  // namespace app
