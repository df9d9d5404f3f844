// ExtractAll: every entry of the open archive written below ExtractPath, with the
// restore action, the destination folders, the blocks, the file's date and attributes,
// and the per-file error dispatch. Files are staged and put in place together once every
// entry is done (archive/staged_installation.h).
#include <cctype>
#include <cmath>
#include <exception>
#include <optional>
#include <vector>

#include "archive/commit_journal.h"
#include "archive/entry_names.h"
#include "archive/exceptions.h"
#include "archive/extractor.h"
#include "archive/pending_file.h"
#include "os/datetime.h"
#include "os/folder.h"
#include "os/fs.h"
#include "os/path.h"
#include "os/scope_guards.h"
#include "os/system.h"

namespace archive {

namespace {

bool IsDriveLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool StartsWithDrive(const std::string& path) { return path.size() >= 2 && path[1] == ':' && IsDriveLetter(path[0]); }

bool StartsWithNetworkPrefix(const std::string& path) { return path.size() >= 2 && path[0] == '\\' && path[1] == '\\'; }

// A folder part that names a place of its own: a share ("\\server\share\...") or a
// drive ("X:...", any colon).
bool NamesItsOwnPlace(const std::string& p) { return StartsWithNetworkPrefix(p) || p.find(':') != std::string::npos; }

// Path made absolute. A drive or share prefix is absolute on every platform: on POSIX,
// where it names nothing, it is kept rather than taken as a name in the current folder.
std::string Absolute(const std::string& path) {
  std::string full = os::ExpandFileName(path);
  return !os::ExtractFileDrive(path).empty() && os::ExtractFileDrive(full).empty() ? path : full;
}

constexpr size_t kMaxNameLength = 255;
constexpr char kNoSpace[] = "No hay espacio suficiente en el disco de %s: hacen falta %s MB y quedan %s MB libres";

// Megabytes with one decimal (a comma), rounded up or down.
std::string Megabytes(double bytes, bool up) {
  const double tenths = bytes / (1024.0 * 1024.0) * 10.0;
  const int64_t t = static_cast<int64_t>(up ? std::ceil(tenths) : std::floor(tenths));
  return std::to_string(t / 10) + "," + std::to_string(t % 10);
}

// The existing file Name of Folder copied into Out from its start.
void CopyExisting(const os::Folder& folder, const std::string& name, os::File& out, const Exception& refusal) {
  os::File in;
  if (!folder.OpenRead(name, in)) throw refusal;
  std::vector<uint8_t> buffer(64 * 1024);
  while (size_t n = in.Read(buffer.data(), buffer.size())) out.Write(buffer.data(), n);
}

}  // namespace

std::string TCustomExtractor::ProposedFolder(const std::string& entryName) const {
  if (!Options().Contains(oRestorePath)) return extractPath_;
  std::string p = os::ExtractFilePath(entryName);
  return NamesItsOwnPlace(p) ? p : os::AddBackslash(extractPath_) + p;
}

std::string TCustomExtractor::DestinationFolder(const std::string& entryName) const {
  if (!Options().Contains(oRestorePath)) return extractPath_;
  std::string p = os::ExtractFilePath(entryName);
  if (!NamesItsOwnPlace(p)) return os::AddBackslash(extractPath_) + p;
  if (StartsWithNetworkPrefix(p)) {
    const std::string root = os::ShareRoot(p);
    if (!root.empty() && os::DirectoryExists(root)) return p;
    return os::AddBackslash(extractPath_) + p.substr(2);
  }
  if (StartsWithDrive(p) && os::DirectoryExists(p.substr(0, 2) + "\\")) return p;
  // Another drive letter in place of the first character: ExtractPath's, else C.
  std::string folder = p;
  bool pathDrive = StartsWithDrive(extractPath_) && os::DirectoryExists(extractPath_.substr(0, 2) + "\\");
  folder[0] = pathDrive ? extractPath_[0] : 'C';
  return folder;
}

void TCustomExtractor::ExtractAll() {
  if (RefuseWhenBusy()) return;
  if (extractPath_.empty()) throw EArchiver(Messages().NeedExtractPath);
  // A run that died here before is finished or undone first.
  RecoverUnfinishedExtraction(Absolute(extractPath_), [this](const std::string& line) {
    if (OnStagingNote) OnStagingNote(this, line);
  });
  StagedInstallation staging(Messages().CannotCreateFile);
  staging_ = &staging;
  int index = 0;
  // The folder of the files is held from one file to the next, and only while extracting
  // (released before the staging, which removes the folders it created).
  os::ScopeExit releaseFolder([this] {
    heldFolder_.Release();
    staging_ = nullptr;
  });
  WalkCatalogue(
      OperationKind::Extracting,
      [&] {
        const std::string proposal = ProposedFolder(cursor_.Entry.Name);
        std::string destPath = proposal;
        bool accept = true;
        if (OnExtractFile) OnExtractFile(this, cursor_.Entry, destPath, accept);
        if (OnExtractFileByIndex) OnExtractFileByIndex(this, index, destPath, accept);
        // A drive or share that the name asks for is looked up (which may reach a server)
        // only once the application has accepted the entry and left the proposal as it was.
        if (accept && destPath == proposal) destPath = DestinationFolder(cursor_.Entry.Name);
        if (accept)
          ExtractEntry(os::AddBackslash(destPath) + os::ExtractFileName(cursor_.Entry.Name));
        else
          SkipEntry();
        ++index;
      },
      [this] { CommitStaged(); });
}

void TCustomExtractor::CheckFreeSpace() {
  const double need = Archive().Header.Totals.TotalSize();
  if (!(need > 0) || need > 1e18) return;  // nothing to write, or no size to go by
  const std::string root = Absolute(extractPath_);
  const int64_t available = os::FreeSpace(root);
  if (available < 0 || static_cast<double>(available) >= need) return;
  std::string drive = os::ExtractFileDrive(root);
  const EArchiverNoSpace error(FormatText(kNoSpace, {drive.empty() ? root : drive, Megabytes(need, true),
                                                     Megabytes(static_cast<double>(available), false)}));
  const ErrorDecision decision = DecideOnError(error, TFileEntry{});
  if (decision.Proceed) return;
  if (decision.Told) Abort();
  throw error;
}

void TCustomExtractor::CommitStaged() {
  heldFolder_.Release();
  try {
    std::function<void()> committing;
    if (OnCommitting) committing = [this] { OnCommitting(this); };
    staging_->Commit(
        [this](const std::string& line) {
          if (OnStagingNote) OnStagingNote(this, line);
        },
        committing);
  } catch (const EArchiver& error) {
    // Everything is as it was: the failure is told and ends the extraction whatever the
    // answer (there is nothing left to go on with).
    TFileEntry entry;
    entry.Name = staging_->FailedEntry();
    if (DecideOnError(error, entry).Told) Abort();
    throw;
  }
}

void TCustomExtractor::VerifyAll() {
  if (RefuseWhenBusy()) return;
  WalkCatalogue(OperationKind::Verifying, [&] {
    std::string status = FormatText(Messages().CheckingFile, {cursor_.Entry.Name, int64_t{cursor_.Entry.Size}});
    DisplayMessage(status, status);
    CopyBlocks(nullptr);
    ++Operation().FilesDone;
    NextSegmentIfAtEnd();
  });
}

void TCustomExtractor::WalkCatalogue(OperationKind kind, const std::function<void()>& eachEntry,
                                     const std::function<void()>& afterEntries) {
  Operation().Result = orNone;
  RunOperation(kind, [&] {
    RequireOpenArchive();
    Operation().BytesToProcess = Operation().TotalToProcess;
    if (!SingleSegment()) ChangeSegment(1);
    ReadCurrentHeader();
    WalkingEntries();
    // The check before writing runs inside the extraction's own operation (one start, one
    // key prompt, one finish), each segment as it is reached.
    const bool check = kind == OperationKind::Extracting && verifyBeforeWriting_;
    cursor_.CheckedSegment = 0;
    try {
      if (kind == OperationKind::Extracting) CheckFreeSpace();
      while (MoreEntries()) {
        if (check) CheckSegmentBeforeWriting();
        cursor_.Segment = Archive().Header.SegmentNumber;
        cursor_.Position = Archive().Stream.Position();
        ReadEntry(cursor_.Entry);
        eachEntry();
      }
      if (afterEntries) afterEntries();
    } catch (...) {
      // Nothing staged reaches its place: the tree is left as it was before the operation
      // ends (and tells).
      heldFolder_.Release();
      if (staging_) staging_->Discard();
      throw;
    }
    Operation().Result = orCompleted;
  });
}

void TCustomExtractor::WalkingEntries() {
  // A cancel requested before the first entry (in OnStartOperation or the first progress
  // step) keeps its -2: a cancelled extraction never reads as a failed one.
  if (!Operation().AbortRequested) Operation().Result = orFailed;
}

bool TCustomExtractor::ShouldWrite(const std::string& target) {
  // Written whether or not a file is there: not even looked at.
  if (restoreAction_ == raOverwrite) return true;
  if (!os::FileExists(target)) return restoreAction_ != raExistingOnly && restoreAction_ != raUpdateExisting;
  switch (restoreAction_) {
    case raOverwrite:
    case raExistingOnly: return true;
    case raSkip: return false;
    case raUpdate:
    case raUpdateExisting: {
      // An entry whose date is no calendar date (NaN, infinite, beyond the years 1..9999)
      // is never newer than an existing file.
      os::DateTimeParts entryDate;
      if (!os::DecodeDateTime(cursor_.Entry.FileDate, entryDate)) return false;
      int32_t age = os::FileAge(target);
      return age == os::kNoFileDate || os::EarlierToTheMillisecond(os::FileDateToDateTime(age), cursor_.Entry.FileDate);
    }
    case raAsk: break;
  }
  if (Operation().OverwriteYesToAll) return true;
  // Without dialogs nothing is overwritten unasked.
  if (!Dialogs()) return false;
  DialogFile existing{target, 0, os::FileDateToDateTime(os::FileAge(target))};
  // Its size as the folder lists it: opening it could wait forever on a FIFO.
  os::Finder finder(target);
  os::FindData found;
  if (finder.Next(found)) existing.Size = found.Size;
  DialogFile incoming{cursor_.Entry.Name, cursor_.Entry.Size, cursor_.Entry.FileDate};
  DialogAnswer answer;
  {
    TimingPause pause(Operation().Timing);
    answer = Dialogs()->AskOverwrite(existing, incoming);
  }
  switch (answer) {
    case DialogAnswer::YesToAll: Operation().OverwriteYesToAll = true; return true;
    case DialogAnswer::Yes: return true;
    case DialogAnswer::No: return false;
    case DialogAnswer::Cancel: break;
  }
  Abort();
}

void TCustomExtractor::ExtractEntry(const std::string& target) {
  const double bytesBefore = Operation().BytesProcessed;
  const TFileEntry entry = cursor_.Entry;
  // A name the destination rules must not write (archive/entry_names.h) fails this file
  // before anything, the overwrite question included, touches the disk.
  if (!IsWritableEntryName(entry.Name)) {
    const EArchiverCannotCreate refusal(FormatText(Messages().CannotCreateFile, {target}));
    if (!DispatchError(refusal, entry, bytesBefore)) throw refusal;
    return;
  }
  if (!ShouldWrite(target)) {
    SkipEntry();
    return;
  }
  if (Operation().Unpacking) {
    DisplayMessage(Messages().UncompressingSolidArchive, Messages().UncompressingSolidArchive);
  } else {
    DisplayMessage(FormatText(Messages().ExtractingFile, {os::ExtractFileName(target), int64_t{cursor_.Entry.Size}}),
                   FormatText(Messages().ExtractingFile, {target, int64_t{cursor_.Entry.Size}}));
  }
  try {
    std::string folder = os::ExtractFilePath(target);
    const std::shared_ptr<const os::Folder> held = EntryFolder(folder);
    if (entry.Flags & efFolder) return;
    WriteTarget(held, target);
    if (OnFileExtracted) OnFileExtracted(this, entry, folder);
    NextSegmentIfAtEnd();
  } catch (const EAbort&) {
    throw;
  } catch (const Exception& error) {
    if (!DispatchError(error, entry, bytesBefore)) throw;
  }
}

os::Folder TCustomExtractor::ForceFolders(const std::string& folder,
                                          const std::function<void(const std::string& path)>& creating) {
  if (folder.empty()) throw Exception(Messages().CannotCreateDir);
  const EArchiverCannotCreate refusal(Messages().CannotCreateDir + " " + folder);
  const std::vector<std::string> levels = os::PathLevels(Absolute(folder));
  const std::vector<std::string> own = os::PathLevels(Absolute(extractPath_));
  os::Folder held;
  if (levels.empty() || !held.OpenRoot(levels[0])) throw refusal;
  // The levels shared with ExtractPath are the user's own path; a link found below them
  // was put there by someone else.
  bool shared = !own.empty() && os::SameName(levels[0], own[0]);
  for (size_t i = 1; i < levels.size(); ++i) {
    shared = shared && i < own.size() && os::SameName(levels[i], own[i]);
    if (creating && held.Kind(levels[i]) == os::EntryKind::None) creating(held.Path() + levels[i] + "\\");
    if (!held.Enter(levels[i], shared ? os::Links::Follow : os::Links::Refuse)) throw refusal;
  }
  return held;
}

std::shared_ptr<const os::Folder> TCustomExtractor::EntryFolder(const std::string& folder) {
  if (heldFolder_.Folder && heldFolder_.Name == folder && heldFolder_.Root == extractPath_) return heldFolder_.Folder;
  heldFolder_.Release();
  const std::string key = extractPath_ + '\n' + folder;
  if (std::shared_ptr<const os::Folder> held = staging_->HeldFolder(key)) {
    heldFolder_ = {held, folder, extractPath_};
    return held;
  }
  const auto creating = [this](const std::string& path) { staging_->FolderCreating(path); };
  if (!staging_->Started()) {
    // The journals' place; an extraction root that cannot be made fails with the entry's
    // own folder below.
    std::shared_ptr<os::Folder> root;
    try {
      root = std::make_shared<os::Folder>(ForceFolders(os::AddBackslash(extractPath_), creating));
    } catch (const EArchiver&) {
    }
    if (root) staging_->Start(std::move(root));
  }
  heldFolder_.Folder = std::make_shared<os::Folder>(ForceFolders(folder, creating));
  heldFolder_.Name = folder;
  heldFolder_.Root = extractPath_;
  staging_->KeepFolder(key, heldFolder_.Folder);
  return heldFolder_.Folder;
}

void TCustomExtractor::WriteTarget(const std::shared_ptr<const os::Folder>& held, const std::string& target) {
  const os::Folder& folder = *held;
  const std::string name = os::ExtractFileName(target);
  const EArchiverCannotCreate refusal(FormatText(Messages().CannotCreateFile, {target}));
  // Only a file is written over: never a folder, a link (not even to a file), a FIFO or
  // a device, nor a file of the package being read.
  os::FileIdentity identity;
  const os::EntryKind kind = folder.Kind(name, &identity);
  const bool exists = kind == os::EntryKind::File;
  if ((!exists && kind != os::EntryKind::None) || (exists && IsPackageFile(identity))) throw refusal;
  // A name no file system holds (over 255 characters) fails now, not at the commit: the
  // temporary name it is staged under is short.
  if (name.size() > kMaxNameLength) throw refusal;
  // A read-only file is replaced only when its aside name can be cleared and deleted after
  // the commit, which the folder does only through a checked handle of a file of one name
  // that is no link: setting the attributes it has proves that and changes nothing. One
  // of several names of a read-only file is a file not replaced.
  const uint32_t attributes = exists ? folder.GetAttributes(name) : os::kInvalidAttributes;
  if (attributes != os::kInvalidAttributes && (attributes & os::faReadOnly) && !folder.SetAttributes(name, attributes))
    throw refusal;

  staging_->UseFolder(held);
  PendingFile pending(folder);
  if (!pending.Create(target)) throw refusal;
  os::File& out = pending.File();
  // A part read alone continues the file that is there.
  if (exists && SingleSegment()) {
    CopyExisting(folder, name, out, refusal);
    out.Seek(0, os::Whence::Begin);
  }
  CopyBlocks(&out);
  ++Operation().FilesDone;
  const TFileEntry& entry = cursor_.Entry;
  int32_t fileDate = os::DateTimeToFileDate(entry.FileDate);
  int64_t fileTime = 0;
  std::optional<int64_t> date;
  if (fileDate != os::kNoFileDate && os::FileDateToFileTimeUtc(fileDate, fileTime)) date = fileTime;
  out.SetLastWriteTimeAndAttributes(date, static_cast<uint32_t>(entry.Attributes));
  if (!StagingStepAllowed("write", target)) os::RaiseLastOsError<EWriteError>(target);
  // Durable before its commit, so that a power cut never leaves a short file in place:
  // here, where the volume cannot be flushed at once at the commit nor the file held
  // until then.
  if (!os::Folder::kHoldsFilesToRename && staging_->FlushesEachFileIn(folder)) out.Flush();
  if (!StagingStepAllowed("close", target)) os::RaiseLastOsError<EWriteError>(target);
  if (!os::Folder::kHoldsFilesToRename) out.Close();
  staging_->Add(held, std::move(out), pending.Name(), name, entry.Name, target, exists);
  pending.Renamed();  // the staging's now
}

bool TCustomExtractor::IsPackageFile(const os::FileIdentity& identity) {
  os::FileIdentity package;
  const ArchiveStream& stream = Archive().Stream;
  if (stream.IsOpen() && os::GetFileIdentity(stream.Path(), package) && package == identity) return true;
  if (os::GetFileIdentity(Archive().FileName, package) && package == identity) return true;
  // The segment files, while they exist (the first may carry another name).
  for (int k = 1; k <= 0xFFFF; ++k) {
    if (!os::GetFileIdentity(SegmentName(Archive().NameParts, k), package)) {
      if (k > 1) break;
    } else if (package == identity) {
      return true;
    }
  }
  return false;
}

void TCustomExtractor::CopyBlocks(os::File* out) {
  if (cursor_.Entry.Size == 0) return;
  os::FlagScope copying(cursor_.Copying);
  // The parts follow each other from the file's start (a part read alone, with
  // oOpenSingleSegment, may begin further on) and their data fills exactly Size bytes:
  // anything else is damage, never a file of another size reported as extracted.
  if (cursor_.Entry.FileOffset != 0 && !SingleSegment()) ThrowBadCRC();
  int64_t end = cursor_.Entry.FileOffset;
  // Out is at its start unless the part begins further on.
  if (out && end != 0) out->Seek(end, os::Whence::Begin);
  for (;;) {
    int64_t consumed = 0;
    while (consumed < cursor_.Entry.PartStoredSize) {
      if (SingleSegment() && Archive().AtSegmentEnd()) return;
      if (CopyBatch(out, consumed, end)) continue;
      int64_t blockConsumed = 0;
      const BlockData data = ReadBlock(cursor_.Entry.PartStoredSize - consumed, blockConsumed);
      PutBlock(out, data, blockConsumed, end);
      consumed += blockConsumed;
    }
    if (IsFinalPart(cursor_.Entry)) {
      if (end != cursor_.Entry.Size) ThrowBadCRC();
      return;
    }
    if (SingleSegment()) return;
    // The next part starts the next segment with its continuation entry, where this one
    // ended.
    if (!NextSegmentIfAtEnd() || cursor_.Entry.FileOffset != end) ThrowBadCRC();
  }
}

bool TCustomExtractor::CopyBatch(os::File* out, int64_t& consumed, int64_t& end) {
  // The application's decipher runs as each block is read: read ahead, it would run before
  // the events of the blocks before it.
  if ((cursor_.Entry.Flags & efEncrypted) && OnDecryptBlock) return false;
  // A block's stored bytes fill at most the input buffer: more than that holds two blocks.
  const size_t capacity = Buffers().In.size();
  const int64_t part = cursor_.Entry.PartStoredSize;
  if (part - consumed <= static_cast<int64_t>(capacity + kBlockHeaderSize)) return false;
  BlockBatch& batch = Buffers().Batch;
  if (batch.Capacity() != capacity) batch.Resize(capacity);
  // Blocks too large for two in the batch are read one by one instead.
  if (batch.FullBlocks() < 2) return false;
  batch.Clear();
  int64_t read = consumed;
  std::exception_ptr readFailure;
  while (!batch.Full() && read < part && !(SingleSegment() && Archive().AtSegmentEnd())) {
    int64_t blockConsumed = 0;
    try {
      const StoredBlock block = ReadStoredBlock(part - read, blockConsumed, batch.Next(), batch.Capacity());
      batch.Add(block, blockConsumed);
    } catch (...) {
      if (batch.Count() == 0) throw;
      readFailure = std::current_exception();
      break;
    }
    read += blockConsumed;
  }
  const size_t firstBad = batch.FirstBadBlock();
  for (size_t k = 0; k < batch.Count(); ++k) {
    if (k == firstBad) ThrowBadChecksum();
    PutBlock(out, CheckedBlockData(batch.Data(k), batch.Block(k)), batch.Consumed(k), end);
    consumed += batch.Consumed(k);
  }
  if (readFailure) std::rethrow_exception(readFailure);
  return true;
}

void TCustomExtractor::PutBlock(os::File* out, const BlockData& data, int64_t consumed, int64_t& end) {
  if (end + static_cast<int64_t>(data.Size) > cursor_.Entry.Size) ThrowBadCRC();
  if (out) out->Write(data.Data, data.Size);
  end += static_cast<int64_t>(data.Size);
  Operation().BytesProcessed += static_cast<double>(consumed);
  ProgressStep();
}

bool TCustomExtractor::DispatchError(const Exception& error, const TFileEntry& entry, double bytesBefore) {
  const ErrorDecision decision = DecideOnError(error, entry);
  if (decision.Proceed) {
    Operation().BytesProcessed = bytesBefore;
    SkipEntry();
    return true;
  }
  // The user has been told: end quietly. Otherwise the failure itself leaves.
  if (decision.Told) Abort();
  return false;
}

TCustomExtractor::ErrorDecision TCustomExtractor::DecideOnError(const Exception& error, const TFileEntry& entry) {
  TErrorAction action = ErrorAction();
  if (OnError) OnError(this, error, entry, action);
  bool toldUser = static_cast<bool>(OnError);
  bool proceed = false;
  switch (action) {
    case eaContinue: proceed = true; break;
    case eaAbort: break;
    case eaAsk:
      if (Operation().ErrorYesToAll) {
        proceed = true;
      } else if (Dialogs()) {
        DialogAnswer answer;
        {
          TimingPause pause(Operation().Timing);
          answer = Dialogs()->AskContinue(error.Message, DialogFile{entry.Name, entry.Size, entry.FileDate});
        }
        toldUser = true;
        Operation().ErrorYesToAll = answer == DialogAnswer::YesToAll;
        proceed = answer == DialogAnswer::Yes || answer == DialogAnswer::YesToAll;
      }
      break;
  }
  return {proceed, toldUser};
}

}  // namespace archive
