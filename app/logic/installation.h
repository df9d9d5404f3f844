// One package's installation from start-up to its shortcuts: the sequence of decisions
// that the window and the unattended installer both run. The caller owns the extractor
// and its events; its handlers call AfterOpen and Route here, and what it shows or asks
// on the way goes through InstallSteps and the environment's Confirm.
#pragma once
#include <functional>
#include <string>

#include "app/logic/announcement.h"
#include "app/logic/destination_folders.h"
#include "app/logic/environment.h"
#include "app/logic/file_routing.h"
#include "archive/extractor.h"
#include "os/file.h"

namespace app {

// The installer's folder entry before any proposal.
inline constexpr char kDefaultInstallFolder[] = "C:\\QUOR\\RURAR";

// The extractor as the installer carries it: whole 64 KB blocks, files replaced without a
// question (raOverwrite), failures handed to OnError, the engine's Spanish texts, every
// block's checksum checked before the first write (VerifyBeforeWriting). Events
// and dialogs are the caller's.
void ConfigureExtractor(archive::TExtractor& extractor);

// Where the proposed folder came from.
struct StartUpProposal {
  std::string Folder;
  bool FromInstalledProgram = false;  // the desktop shortcut of an installed accounting program
  std::string KindRow;                // the package-kind row that decided, empty for none
};

// The points of the install command where the caller shows or asks something.
struct InstallSteps {
  // The install folder is known; the checks come next.
  std::function<void(const std::string& installFolder)> FolderChosen;
  // The checks passed and the configured folders were read; the package is opened for
  // the extraction next. May end the command with EAbort.
  std::function<void(const std::string& packagePath, const DestinationFolderSet& folders)> BeforeExtraction;
};

class InstallationLogic {
 public:
  // Both are kept by reference: the caller keeps them alive and may set Confirm later.
  InstallationLogic(archive::TExtractor& extractor, const InstallerEnvironment& environment);

  // Start-up after the platform check: the package file OwnPath opened first (writes and
  // deletion by others denied) and held to the end of the run, the first proposal from
  // FolderText, the own path split, the archive located by its trailer and opened once
  // (the extractor raises OnAfterOpen, whose handler calls AfterOpen) and closed, then
  // Opened is called, then the package kind. Everything of the package, the install
  // command's extraction included, is read through the held file, never by name again.
  // Exceptions of the engine pass out (EOSError when OwnPath cannot be opened); the
  // archive is closed then.
  StartUpProposal StartUp(const std::string& ownPath, const std::string& folderText,
                          const std::function<void()>& opened = nullptr);

  // For OnAfterOpen: the announcement of the header the extractor holds, kept for the
  // install command; nullptr once an install command has started, so that opening the
  // archive again never changes what was announced.
  const PackageAnnouncement* AfterOpen();

  // The install command from the typed folder to the shortcuts: the folder made absolute
  // (the extractor's ExtractPath), the recovery of an installation there that died
  // half-way (told through the extractor's OnStagingNote), the checks of the installed
  // program (the version question goes to Confirm), the configured folders, then Open and
  // ExtractAll, which puts the files in place all together or not at all; after a
  // finished extraction the archive is closed and the shortcuts are written. Returns the
  // extractor's OperationResult; failures pass out as exceptions.
  int Install(const std::string& typedFolder, const InstallSteps& steps);

  // For OnExtractFile: where the entry goes and whether it is written (RouteFile with
  // this installation's folders). Throws Exception for an entry that must not be written.
  RoutedFile Route(const archive::TFileEntry& entry, const std::string& destPath, bool accept) const;

  const std::string& OwnFolder() const { return ownFolder_; }
  const std::string& PackageFileName() const { return packageFileName_; }
  const PackageAnnouncement& Announcement() const { return announcement_; }
  bool RelocateBtrieve() const { return relocateBtrieve_; }
  bool Announced() const { return announced_; }
  const std::string& InstallFolder() const { return installFolder_; }
  const DestinationFolderSet& DestinationFolders() const { return folders_; }
  // True while Install's ExtractAll runs: the extractor's OnFinishOperation then ends the
  // extraction, not the unpack of a solid package inside Open (an operation of its own).
  bool Extracting() const { return extracting_; }

 private:
  void OpenPackage(const std::string& ownPath);

  archive::TExtractor& extractor_;
  const InstallerEnvironment& environment_;
  os::File package_;             // the package file, opened once at start-up
  std::string ownFolder_;        // with its trailing backslash
  std::string packageFileName_;  // upper-cased
  PackageAnnouncement announcement_;
  bool announced_ = false;
  bool relocateBtrieve_ = false;
  bool extracting_ = false;
  std::string installFolder_;
  DestinationFolderSet folders_;
};

}  // namespace app
