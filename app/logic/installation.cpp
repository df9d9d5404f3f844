/*
 * Runs one package's installation for both the window and the unattended run. StartUp opens the
 * package file once and proposes a folder. It then locates the archive by its trailer and opens
 * and closes it, so OnAfterOpen can call AfterOpen. Install resolves the folder, recovers an
 * interrupted extraction, runs the checks, reads the configured folders, freezes the announcement
 * and extracts through the held file. Route serves OnExtractFile from that state, and Install
 * relies on what StartUp stored.
 */
#include "app/logic/installation.h"

#include "app/logic/install_checks.h"
#include "app/logic/package_kind.h"
#include "archive/commit_journal.h"
#include "archive/trailer.h"
#include "os/fs.h"
#include "os/system.h"

namespace app {

void ConfigureExtractor(archive::TExtractor& extractor) {
  extractor.SetName("Extractor1");
  extractor.SetBlockSize(65536);
  extractor.SetErrorAction(archive::eaAsk);
  extractor.SetFilter("*.*");
  extractor.SetLanguage(archive::lgAutomatic);
  extractor.SetRestoreAction(archive::raOverwrite);
  // A damaged package is refused before its first file is written.
  extractor.SetVerifyBeforeWriting(true);
  extractor.SetOptions({archive::oStoreEmptyFolders, archive::oCompress, archive::oEraseNewDisk,
                        archive::oConfirmFileDeletion, archive::oRecurseFolders, archive::oRestorePath,
                        archive::oSecureAccess, archive::oShowBusyMessage});
}

InstallationLogic::InstallationLogic(archive::TExtractor& extractor, const InstallerEnvironment& environment)
    : extractor_(extractor), environment_(environment) {}

StartUpProposal InstallationLogic::StartUp(const std::string& ownPath, const std::string& folderText,
                                           const std::function<void()>& opened) {
  OpenPackage(ownPath);
  StartUpProposal result;
  const std::string proposed = ProposeProgramFolder(environment_, folderText);
  // ProposeProgramFolder returns FolderText unchanged when no installed program is found, so a
  // differing result means the installed program's shortcut decided.
  result.FromInstalledProgram = proposed != folderText;

  const OwnArchivePath own = SplitOwnArchivePath(ownPath);
  ownFolder_ = own.OwnFolder;
  extractor_.SetFileName(ownPath);
  packageFileName_ = own.PackageFileName;
  // The archive starts at the offset the trailer gives, past the executable it is appended to.
  extractor_.SetStartOffset(archive::ReadTrailerLocation(package_).ArchiveOffset);
  // The extractor is handed a duplicate of the held handle instead of reopening the file by name.
  extractor_.HoldArchiveFile(package_.Duplicate());
  extractor_.Open();
  extractor_.Close();
  if (opened) opened();

  relocateBtrieve_ = false;
  const PackageKind kind = ApplyPackageKind(packageFileName_, proposed, environment_);
  relocateBtrieve_ = kind.RelocateBtrieve;
  result.Folder = kind.Folder;
  result.KindRow = kind.Row;
  return result;
}

void InstallationLogic::OpenPackage(const std::string& ownPath) {
  const std::string name = os::CaseFoldedName(ownPath);
  if (!package_.Open(name, os::Access::Read, os::Share::DenyWrite, os::Disposition::OpenExisting))
    os::RaiseLastOsError(name);
}

const PackageAnnouncement* InstallationLogic::AfterOpen() {
  // Once Install has set announced_, reopening the archive keeps the announcement that the checks
  // used.
  if (announced_) return nullptr;
  announcement_ = AnnouncePackage(extractor_.Header(), packageFileName_);
  return &announcement_;
}

int InstallationLogic::Install(const std::string& typedFolder, const InstallSteps& steps) {
  installFolder_ = InstallFolderOf(typedFolder, environment_);
  extractor_.SetExtractPath(installFolder_);
  if (steps.FolderChosen) steps.FolderChosen(installFolder_);
  // An installation into this folder that died half-way is finished or undone before the
  // checks look at the installed program (the extraction would do it too, later).
  archive::RecoverUnfinishedExtraction(installFolder_, [this](const std::string& line) {
    if (extractor_.OnStagingNote) extractor_.OnStagingNote(&extractor_, line);
  });
  // The checks use the announcement kept during StartUp's open; they may throw or ask Confirm
  // before any file is written.
  CheckInstalledProgram(installFolder_, announcement_.TargetModule, announcement_.IsUpdatePackage(),
                        announcement_.PackageVersion, environment_);
  folders_ = ReadDestinationFolders(extractor_.ExtractPath(), environment_);

  extractor_.SetFileName(ownFolder_ + packageFileName_);
  // The name as the installation shows it, read through the file announced.
  if (package_.IsOpen()) extractor_.HoldArchiveFile(package_.Duplicate());
  // Set before the extraction opens the archive again, so AfterOpen returns nullptr from here on.
  announced_ = true;
  if (steps.BeforeExtraction) steps.BeforeExtraction(extractor_.FileName(), folders_);

  extractor_.Open();
  extracting_ = true;
  try {
    extractor_.ExtractAll();
  } catch (...) {
    // Cleared on both exits, so Extracting is false once ExtractAll has returned or thrown.
    extracting_ = false;
    throw;
  }
  extracting_ = false;
  const int result = extractor_.OperationResult();
  // Only a completed extraction closes the archive and writes shortcuts; an aborted or failed one
  // just returns its result.
  if (result == archive::orCompleted) {
    extractor_.Close();
    environment_.CreatePackageShortcuts(announcement_.TargetModule, installFolder_);
  }
  return result;
}

RoutedFile InstallationLogic::Route(const archive::TFileEntry& entry, const std::string& destPath, bool accept) const {
  return RouteFile({relocateBtrieve_, folders_, environment_.ExpandFileName}, entry, destPath, accept);
}

}  // namespace app
