/*
 * Implements the reader's root. It opens the archive file, or its held handle, at the archive
 * start and checks the header's signature and version. It brackets work in nested operations: only
 * the outermost level resets the counters, allocates the block buffers and fires the start and
 * finish events. Open and Close both refuse while an operation runs, and Close is also reached
 * from the destructor and from a failed Open. Keys and prompts go first to the application's
 * events, then to the engine's dialogs, and with neither the prompt is refused.
 */
#include "archive/archiver_root.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "archive/exceptions.h"
#include "os/fs.h"
#include "os/path.h"
#include "os/scope_guards.h"

namespace archive {

namespace {
// Milliseconds in a day: ShowTiming divides by it to hand OnShowTiming fractions of a day, e.g.
// 43,200,000 ms becomes 0.5.
constexpr double kMsPerDay = 86400000.0;
}  // namespace

TArchiverRoot::TArchiverRoot(TObject* owner) : owner_(owner) { messages_ = CreateMessages(); }

TArchiverRoot::~TArchiverRoot() {
  // Set first so that the Close below fires neither OnAfterClose nor OnClearFileList on a
  // component being destroyed.
  archive_.Destroying = true;
  try {
    // Close would refuse while busy anyway; testing Depth here also keeps the busy warning from
    // showing during destruction.
    if (operation_.Depth == 0) Close();
  } catch (...) {
    // A destructor reports nothing; the stream is released by its own destructor.
  }
}

void TArchiverRoot::SetBlockSize(int32_t size) {
  // Smaller values leave the old size: 512 is ignored, 4096 is taken.
  if (size >= 1024) blockSize_ = size;
}

void TArchiverRoot::SetFileName(const std::string& fileName) {
  if (fileName == archive_.FileName) return;
  if (RefuseWhenBusy()) return;  // the running operation keeps its archive
  // Closing before the name changes keeps the open stream and header tied to the name they were
  // read from.
  Close();
  archive_.FileName = fileName;
  // NameParts are rebuilt so that SegmentFileName derives segment names from the new name.
  SplitFileName();
}

void TArchiverRoot::SetLanguage(TLanguage language) {
  language_ = language;
  ApplyMessages();
}

void TArchiverRoot::Loaded() {
  // Only the automatic language is reapplied here; SetLanguage applies an explicit one when it is
  // set.
  if (language_ == lgAutomatic) ApplyMessages();
}

void TArchiverRoot::SetDialogs(EngineDialogsBase* dialogs) {
  dialogs_ = dialogs;
  if (dialogs_) dialogs_->ApplyTexts(DialogTexts());
}

void TArchiverRoot::ApplyMessages() {
  messages_->ApplyBuiltIn();  // every language has the same Spanish table
  if (dialogs_) dialogs_->ApplyTexts(DialogTexts());
}

EngineDialogTexts TArchiverRoot::DialogTexts() const {
  const TMessages& m = *messages_;
  EngineDialogTexts texts;
  texts.Ok = m.Ok;
  texts.Cancel = m.Cancel;
  texts.Information = m.Information;
  texts.Warning = m.Warning;
  texts.Confirmation = m.Confirmation;
  texts.Error = m.Error;
  texts.Yes = m.Yes;
  texts.YesToAll = m.YesToAll;
  texts.No = m.No;
  texts.AFile = m.AFile;
  texts.CanContinue = m.CanContinue;
  return texts;
}

// ---- file name and segments -------------------------------------------------------

void TArchiverRoot::SplitFileName() { archive_.NameParts = SplitSegmentName(archive_.FileName); }

std::string TArchiverRoot::SegmentFileName(int k) {
  // The segment becomes current even when the caller only wanted its name.
  archive_.CurrentSegment = k;
  return SegmentName(archive_.NameParts, k);
}

int64_t TArchiverRoot::ArchiveStartFor(const std::string& fileName) const {
  // An .EXE with StartOffset 5000 starts at 5000; any other file, or a StartOffset of 0 or less,
  // starts at 0.
  return HasExeExtension(fileName) && archive_.StartOffset > 0 ? archive_.StartOffset : 0;
}

void TArchiverRoot::UpdateStartOffset(const std::string& fileName) {
  // With a generator, an .EXE's start is recomputed as code size plus tag size, replacing any
  // StartOffset set before.
  if (sfxGenerator_ && HasExeExtension(fileName))
    archive_.StartOffset = sfxGenerator_->SFXCodeSize() + sfxGenerator_->TagInfoSize();
  // The stream's start is set before the file is opened, so that ReadCurrentHeader seeks to it.
  archive_.Stream.SetStart(ArchiveStartFor(fileName));
}

// ---- header -----------------------------------------------------------------------

int32_t TArchiverRoot::GetSignature() {
  int32_t signature = kSignature;
  // The application may change the expected signature, so that archives written with another
  // signature are accepted.
  if (OnGetSignature) OnGetSignature(this, signature);
  return signature;
}

bool TArchiverRoot::ReadHeader(ArchiveStream& stream, TArchiveHeader& header) {
  uint8_t fixed[kHeaderFixedSize];
  // Reset so that no field of an earlier header survives, even when the signature does not match.
  header = TArchiveHeader();
  stream.Read(fixed, kHeaderLeadSize);
  ParseHeaderLead(fixed, header);
  // Only the lead has been read at this point, so a file of another kind returns false without the
  // rest of the header being read.
  if (header.Signature != GetSignature()) return false;
  stream.Read(fixed + kHeaderLeadSize, kHeaderFixedSize - kHeaderLeadSize);
  int32_t commentLength = ParseHeaderBody(fixed, header);
  // Only versions above kFormatVersion are refused; older ones are read.
  if (header.Version > kFormatVersion) throw Exception(messages_->UnknownVersion);
  // The comment cannot be longer than what the file still holds.
  if (commentLength < 0 || commentLength > stream.Remaining()) stream.ThrowReadError();
  header.Comment.resize(static_cast<size_t>(commentLength));
  stream.Read(header.Comment.data(), header.Comment.size());
  return true;
}

void TArchiverRoot::ReadCurrentHeader() {
  // The read always starts at the archive start, whatever the stream's position, so a reread after
  // other reads still finds the header.
  archive_.Stream.SeekTo(archive_.Stream.Start());
  if (!ReadHeader(archive_.Stream, archive_.Header))
    throw EArchiver(FormatText(messages_->BadSignature, {archive_.FileName}));
}

void TArchiverRoot::WriteHeader() {
  TArchiveHeader header = archive_.Header;
  // The packages' own data stays unless the application fills it anew.
  if (OnWriteUserData) {
    // Cleared so that bytes the application leaves unset are zero rather than the old user data.
    header.UserData.fill(0);
    OnWriteUserData(this, header.UserData);
  }
  std::vector<uint8_t> bytes = SerializeHeader(header);
  os::File file;
  // A separate handle, read-write with sharing denied and for an existing file only, so the header
  // is rewritten in place; a failure is reported as a create failure.
  if (!file.Open(archive_.FileName, os::Access::ReadWrite, os::Share::None, os::Disposition::OpenExisting))
    throw EArchiverCannotCreate(FormatText(messages_->CannotCreateFile, {archive_.FileName}));
  // The header lies at the archive start, after any .EXE code.
  file.Seek(archive_.Stream.Start(), os::Whence::Begin);
  file.Write(bytes.data(), bytes.size());
  file.Close();
  // The stored header changes only after the write has succeeded.
  archive_.Header = header;
  AfterHeaderUpdate();
}

void TArchiverRoot::AfterHeaderUpdate() {
  if (OnAfterHeaderUpdate) OnAfterHeaderUpdate(this);
}

// ---- open and close ---------------------------------------------------------------

bool TArchiverRoot::RefuseWhenBusy() {
  if (operation_.Depth == 0) return false;
  if (options_.Contains(oShowBusyMessage))
    ShowMessageBox(FormatText(messages_->ArchiverBusy, {ClassName()}), MessageKind::Warning);
  return true;
}

void TArchiverRoot::OpenArchiveStream() {
  UpdateStartOffset(archive_.FileName);
  // A failed open is tried once more unless the file is read-only, in which case it fails at once.
  if (!OpenArchiveFile(archive_.FileName, archive_.Stream, true)) {
    bool readOnly = (os::GetAttributes(archive_.FileName) & os::faReadOnly) != 0;
    if (readOnly || !OpenArchiveFile(archive_.FileName, archive_.Stream, true))
      throw EArchiverCannotCreate(FormatText(messages_->CannotCreateFile, {archive_.FileName}));
  }
  ReadOpenedHeader();
}

bool TArchiverRoot::OpenArchiveFile(const std::string& name, ArchiveStream& stream, bool keep) {
  // Until HoldArchiveFile runs, names are opened directly; after it, every archive file goes
  // through held_.
  if (!held_.Active()) return stream.Open(name);
  os::File file;
  if (!held_.Open(name, keep, file)) return false;
  stream.Adopt(std::move(file));
  return true;
}

void TArchiverRoot::HoldArchiveFile(os::File file) { held_.Hold(archive_.FileName, std::move(file)); }

void TArchiverRoot::AdoptArchiveStream(os::File file) {
  UpdateStartOffset(archive_.FileName);
  archive_.Stream.Adopt(std::move(file));
  ReadOpenedHeader();
}

void TArchiverRoot::ReadOpenedHeader() {
  // Closes the stream only when CheckOpenedFile or ReadCurrentHeader throws, so a file that fails
  // these checks is not left open.
  os::OnFailure closeStream([this] { archive_.Stream.Close(); });
  CheckOpenedFile();
  ReadCurrentHeader();
}

// The reader cannot create archives: a missing file ends Open with CanNotCreateArchive.
void TArchiverRoot::CreateArchive() { throw EArchiver(messages_->CanNotCreateArchive); }

void TArchiverRoot::Open() {
  if (RefuseWhenBusy()) return;
  if (archive_.Open) {
    if (archive_.Stream.IsOpen()) return;
    // Open archive whose stream was closed: only reopen it.
    if (!archive_.Solid) archive_.FileName = SegmentFileName(archive_.Header.SegmentNumber);
    OpenArchiveStream();
    return;
  }
  // Opening stays set for the rest of Open, so ProgressStep maps an enumeration run inside Open to
  // the upper half of the bar.
  os::FlagScope opening(archive_.Opening);
  archive_.CurrentSegment = 1;
  BeforeOpen();
  if (archive_.FileName.empty()) throw EArchiver(messages_->FileNameNeeded);
  // A held name counts as existing even when nothing exists under that name on disk.
  if (!held_.IsHeld(archive_.FileName) && !os::FileExists(archive_.FileName)) CreateArchive();
  OpenArchiveStream();
  operation_.FilesDone = 0;
  try {
    bool accept = true;
    if (OnAcceptArchive) OnAcceptArchive(this, archive_.Header, accept);
    if (!accept) throw EArchiver(messages_->AcceptArchiveFailed);
    ComputeTotals();
    // Open is set before AllocateBuffers and AfterOpen, so a failure in either still runs the full
    // Close with its events.
    archive_.Open = true;
    AllocateBuffers();
    AfterOpen();
  } catch (...) {
    // Not a guard: Close runs the application's events, which may throw.
    Close();
    throw;
  }
}

void TArchiverRoot::BeforeOpen() {
  ClearFileList();
  // Saved so that AfterClose can restore the name and options, which may change while a solid
  // archive is open.
  archive_.SavedFileName = archive_.FileName;
  archive_.SavedOptions = options_;
  if (OnBeforeOpen) OnBeforeOpen(this);
}

void TArchiverRoot::AfterOpen() {
  if (OnAfterOpen) OnAfterOpen(this);
}

void TArchiverRoot::Close() {
  if (RefuseWhenBusy()) return;
  os::FlagScope closing(archive_.Closing);
  // A closed archive may still have an open stream, left by a failed Open; it is closed without
  // any events.
  if (!archive_.Open) {
    CloseStream();
    return;
  }
  BeforeClose();
  // The stream is closed while Open is still true, because CloseStream rewrites the header with
  // the read-only flag only for an open archive.
  CloseStream();
  cryptKey_.Forget();
  archive_.Open = false;
  buffers_.Free();
  AfterClose();
}

void TArchiverRoot::BeforeClose() {
  if (OnBeforeClose) OnBeforeClose(this);
}

void TArchiverRoot::AfterClose() {
  // Only archives opened with oCreateSolidArchives get their saved name and options back.
  if (archive_.SavedOptions.Contains(oCreateSolidArchives)) {
    archive_.FileName = archive_.SavedFileName;
    SplitFileName();
    options_ = archive_.SavedOptions;
  }
  ClearFileList();
  if (OnAfterClose && !archive_.Destroying) OnAfterClose(this);
}

void TArchiverRoot::CloseStream() {
  if (!archive_.Stream.IsOpen()) return;
  archive_.Stream.Close();
  // Rewritten only once: after the flag is set, later closes skip the rewrite.
  if (archive_.Open && options_.Contains(oCreateReadOnly) && !(archive_.Header.HeaderFlags & hfReadOnly)) {
    archive_.Header.HeaderFlags |= hfReadOnly;
    WriteHeader();
  }
}

void TArchiverRoot::RequireOpenArchive() {
  if (!archive_.Open) throw EArchiver(FormatText(messages_->CannotOpenFile, {archive_.FileName}));
  if (!archive_.Stream.IsOpen()) {
    if (!archive_.Solid) archive_.FileName = SegmentFileName(archive_.Header.SegmentNumber);
    OpenArchiveStream();
  }
}

void TArchiverRoot::ClearFileList() {
  fileList_.clear();
  if (OnClearFileList && !archive_.Destroying) OnClearFileList(this);
}

// ---- operations -------------------------------------------------------------------

void TArchiverRoot::AllocateBuffers() {
  // BufferSize follows the header, whose BlockSize the reader has bounded.
  buffers_.Allocate(std::max<size_t>(BufferSize(), 1));
}

void TArchiverRoot::RunOperation(OperationKind kind, const std::function<void()>& body) {
  operation_.Kind = kind;
  // EndOperation fires OnFinishOperation, the application's, which may throw: it runs
  // here and never in a guard's destructor, where an exception raised while another
  // unwinds would end the program. On a failure the application's exception, if any,
  // replaces the failure.
  try {
    StartOperation();
    body();
  } catch (...) {
    EndOperation();
    throw;
  }
  EndOperation();
}

void TArchiverRoot::StartOperation() {
  // A nested operation only raises Depth, to 2 for example, and skips the reset, so the outer
  // operation's result and counters carry on.
  if (++operation_.Depth > 1) return;
  // Every operation starts from no result: a failure of the one before never reads as
  // this one's (the unpack of a solid archive inside Open is an operation of its own).
  operation_.Result = orNone;
  operation_.AbortRequested = false;
  operation_.BytesToProcess = 0;
  operation_.BytesProcessed = 0;
  operation_.FilesDone = 0;
  operation_.ErrorYesToAll = false;
  operation_.Timing.Start();
  // Allocated at each outermost start, because EndOperation frees the buffers.
  AllocateBuffers();
  if (OnStartOperation) OnStartOperation(this);
  ProgressStep();
}

void TArchiverRoot::EndOperation() {
  // An extra call at depth 0 does nothing.
  if (operation_.Depth == 0) return;
  if (--operation_.Depth > 0) return;
  buffers_.Free();
  // The operation is over whatever OnFinishOperation does.
  os::ScopeExit finish([this] {
    operation_.BytesToProcess = 0;
    operation_.Kind = OperationKind::None;
    // The key is forgotten after each outermost operation unless the header's hfKeepKey flag keeps
    // it.
    if (!(archive_.Header.HeaderFlags & hfKeepKey)) cryptKey_.Forget();
  });
  if (OnFinishOperation) OnFinishOperation(this);
}

void TArchiverRoot::RequestAbort() {
  operation_.Result = orAborted;
  operation_.AbortRequested = true;
}

void TArchiverRoot::ProgressStep() {
  // A requested abort takes effect here, at the next progress step, by calling Abort.
  if (operation_.AbortRequested) Abort();
  double percent = 0;
  if (SingleSegment()) {
    // A single segment counts files instead: 3 of 12 files done is 25%.
    int count = archive_.Header.SegmentTotals.FileCount();
    percent = count > 0 ? static_cast<double>(operation_.FilesDone) / count * 100 : 0;
  } else if (operation_.BytesToProcess > 0) {
    // Otherwise bytes are counted against the operation's total, or against the header's total
    // stored size when the operation set no total.
    percent = operation_.BytesProcessed / operation_.BytesToProcess * 100;
  } else if (archive_.Header.Totals.TotalStoredSize() > 0) {
    percent = operation_.BytesProcessed / archive_.Header.Totals.TotalStoredSize() * 100;
  }
  // Totals of a damaged header must not push the bar beyond its ends.
  if (!(percent >= 0)) percent = 0;
  percent = std::min(percent, 100.0);
  int rounded = static_cast<int>(std::nearbyint(percent));  // halves to even
  // An unpack inside Open fills the lower half of the bar and the enumeration after it the upper
  // half: 60% of the unpack shows 30, 60% of the enumeration shows 80.
  if (operation_.Unpacking)
    rounded /= 2;
  else if (archive_.Opening && operation_.Kind == OperationKind::Enumerating)
    rounded = rounded / 2 + 50;
  operation_.Progress = rounded;
  if (OnFileProgress) OnFileProgress(this, rounded);
  ShowTiming();
}

void TArchiverRoot::ShowTiming() {
  if (!OnShowTiming) return;
  double elapsed = operation_.Timing.ElapsedMs();
  double speed = elapsed > 0 ? operation_.BytesProcessed / elapsed : operation_.BytesProcessed;
  const double toProcess = operation_.BytesToProcess, processed = operation_.BytesProcessed;
  // Speed is in bytes per ms. With no elapsed time the byte count stands in for it, and the
  // remaining time is 0 once all is done. E.g. 40 MB of 100 MB in 10 s gives 15 s left.
  double remaining = toProcess > processed && speed != 0 ? (toProcess - processed) / speed : 0;
  OnShowTiming(this, elapsed / kMsPerDay, remaining / kMsPerDay);
}

void TArchiverRoot::DisplayMessage(const std::string& display, const std::string& log) {
  if (OnDisplayMessage) OnDisplayMessage(this, display);
  if (OnAddToLog) OnAddToLog(this, log);
}

// ---- keys -------------------------------------------------------------------------

void TArchiverRoot::RequestCryptKey() {
  std::string key;
  if (OnRequestCryptKey) {
    OnRequestCryptKey(this, key);
  } else if (dialogs_) {
    // A cancelled password dialog aborts the operation.
    if (!InputPassword(messages_->SystemMessage, messages_->EnterDecryptKey, key)) Abort();
  }
  // Without a dialog the prompt is refused: the blocks are deciphered without a key and
  // their checksums report the wrong key.
  cryptKey_.Key = key;
  // Known marks the key as answered, whether it is empty or not.
  cryptKey_.Known = true;
}

std::string TArchiverRoot::EnterCryptKey() {
  std::string key;
  if (OnEnterCryptKey) {
    OnEnterCryptKey(this, key);
    // The event's key is taken as it is, without the length check or the confirmation.
    return key;
  }
  if (!dialogs_) return std::string();
  // Repeats until a key of at least MinKeyLength characters is typed twice the same; cancelling
  // either prompt aborts.
  for (;;) {
    key.clear();
    if (!InputPassword(messages_->SystemMessage, messages_->EnterCryptKey, key)) Abort();
    // A 9-character key is refused, and the warning names 10.
    if (key.size() < MinKeyLength()) {
      ShowMessageBox(FormatText(messages_->KeyTooShort, {static_cast<int64_t>(MinKeyLength())}), MessageKind::Warning);
      continue;
    }
    std::string confirmation;
    if (!InputPassword(messages_->SystemMessage, messages_->ConfirmCryptKey, confirmation)) Abort();
    if (confirmation == key) return key;
    ShowMessageBox(messages_->KeyNotConfirmed, MessageKind::Warning);
  }
}

// ---- dialogs ----------------------------------------------------------------------
// The timing pauses while the engine waits in one of its own dialogs.

bool TArchiverRoot::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  if (!dialogs_) return false;
  TimingPause pause(operation_.Timing);
  return dialogs_->InputQuery(caption, prompt, value);
}

bool TArchiverRoot::InputPassword(const std::string& caption, const std::string& prompt, std::string& value) {
  if (!dialogs_) return false;
  TimingPause pause(operation_.Timing);
  return dialogs_->InputPassword(caption, prompt, value);
}

void TArchiverRoot::ShowMessageBox(const std::string& text, MessageKind kind) {
  if (!dialogs_) return;
  TimingPause pause(operation_.Timing);
  dialogs_->ShowMessageBox(text, kind);
}

bool TArchiverRoot::AskDirectory(std::string& folder) {
  return InputQuery(messages_->SystemMessage, messages_->SelectADirectory, folder);
}

bool TArchiverRoot::AskFileName(const std::string& prompt, std::string& name) {
  return InputQuery(messages_->SystemMessage, prompt, name);
}

}  // namespace archive
