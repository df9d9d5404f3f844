// Solid archives: the single entry holds a complete inner archive, which is unpacked into
// a temporary file that the component then works on until the archive is closed.
#include <utility>

#include "archive/exceptions.h"
#include "archive/extractor.h"
#include "os/fs.h"
#include "os/random.h"
#include "os/scope_guards.h"
#include "os/system.h"

namespace archive {

namespace {
constexpr int kTempNameAttempts = 1001;
const char kTempDeletedAtRestart[] = "No se pudo borrar el archivo temporal %s: se borrara al reiniciar el sistema";
const char kTempLeft[] = "No se pudo borrar el archivo temporal %s";
}  // namespace

os::File TCustomExtractor::CreateTempFile() {
  std::string folder = os::TempFolder();
  if (folder.empty()) folder = "c:\\";
  // The number is drawn from the system's random source, never from the clock: the
  // temporary folder is shared, and a name known ahead could be taken first.
  for (int i = 1; i <= kTempNameAttempts; ++i) {
    std::string name = FormatText("%s~Archiv-%x.tmp", {folder, static_cast<int64_t>(os::Random64())});
    // Created exclusively (an existing entry, a file or a link someone placed there, is
    // never opened) and private: the temporary folder is shared, the package may not be.
    os::File file;
    if (file.CreatePrivate(name)) {
      Archive().TempFileName = name;
      return file;
    }
    uint32_t error = os::LastError();
    if (error != os::kErrorFileExists && error != os::kErrorAlreadyExists) break;
  }
  throw Exception(Messages().CanNotBuildTempFileName);
}

void TCustomExtractor::SolidAfterOpen() {
  if (!(Archive().Header.HeaderFlags & hfSolid)) return;
  Archive().Solid = true;
  Operation().BytesProcessed = 0;
  os::File temp;
  {
    os::FlagScope unpacking(Operation().Unpacking);
    // A failed unpack leaves no temporary file and no solid archive behind.
    os::OnFailure discard([&] {
      temp = os::File();  // closed before it is deleted
      if (!Archive().TempFileName.empty()) os::DeleteFile(Archive().TempFileName);
      Archive().TempFileName.clear();
      Archive().Solid = false;
    });
    temp = CreateTempFile();
    if (Archive().Header.SegmentTotals.FileCount() > 0) UnpackSolidEntry(temp);
  }
  CloseStream();
  SetOptions(
      TOptions(Options()).Exclude(oCreateSolidArchives).Exclude(oCompress).Exclude(oCrypt).Exclude(oWriteSFXCode));
  Archive().FileName = Archive().TempFileName;  // without closing the archive
  // The inner archive is read through the handle that wrote it, never by opening its name
  // again, and has a block size of its own.
  Archive().BlockSize = 0;
  AdoptArchiveStream(std::move(temp));
  ComputeTotals();
}

void TCustomExtractor::UnpackSolidEntry(os::File& temp) {
  RunOperation(OperationKind::None, [&] {
    Operation().BytesToProcess = Operation().TotalToProcess;
    if (!SingleSegment()) ChangeSegment(1);
    ReadCurrentHeader();
    cursor_.Segment = Archive().Header.SegmentNumber;
    cursor_.Position = Archive().Stream.Position();
    ReadEntry(cursor_.Entry);
    DisplayMessage(Messages().UncompressingSolidArchive, Messages().UncompressingSolidArchive);
    try {
      CopyBlocks(&temp);
    } catch (const EAbort&) {
      throw;
    } catch (const Exception& error) {
      // The entry's failure goes through the error dispatch as in an extraction. The inner
      // archive is nothing without its one entry, so there is nothing to go on with: the
      // unpack ends quietly when the user has been told, else with the failure itself.
      if (DecideOnError(error, cursor_.Entry).Told) Abort();
      throw;
    }
  });
  Operation().BytesProcessed = 0;
  Operation().BytesToProcess = 0;
}

void TCustomExtractor::SolidBeforeClose() {
  if (!Archive().Solid) return;
  CloseStream();
  Archive().FileName = Archive().SavedFileName;
  SplitFileName();
  SetOptions(Archive().SavedOptions);
  Archive().Solid = false;
  std::string temp = std::move(Archive().TempFileName);
  Archive().TempFileName.clear();
  if (temp.empty()) return;
  // Cleanup only: whatever was read from the file has been read, so a file that cannot be
  // deleted now (held by a scanner, say) never fails the close; it goes at the next start.
  switch (os::DiscardFile(temp)) {
    case os::Discard::Deleted: break;
    case os::Discard::AtRestart:
      if (OnAddToLog) OnAddToLog(this, FormatText(kTempDeletedAtRestart, {temp}));
      break;
    case os::Discard::Left:
      if (OnAddToLog) OnAddToLog(this, FormatText(kTempLeft, {temp}));
      break;
  }
}

}  // namespace archive
