#include "archive/archiver_root.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "archive/exceptions.h"
#include "os/fs.h"
#include "os/path.h"
#include "os/system.h"

using archive::FormatText;

namespace {
constexpr double kMsPerDay = 86400000.0;
}  // namespace

TArchiverRoot::TArchiverRoot(TObject* owner) : owner_(owner) {
  messages_ = CreateMessages();
}

TArchiverRoot::~TArchiverRoot() {
  destroying_ = true;
  try {
    if (operationDepth_ == 0) Close();
  } catch (...) {
    // A destructor reports nothing; the stream is released by its own destructor.
  }
}

void TArchiverRoot::SetBlockSize(int32_t size) {
  if (size >= 1024) blockSize_ = size;
}

void TArchiverRoot::SetFileName(const std::string& fileName) {
  if (fileName == fileName_) return;
  if (RefuseWhenBusy()) return;  // the running operation keeps its archive
  Close();
  fileName_ = fileName;
  SplitFileName();
}

void TArchiverRoot::SetLanguage(TLanguage language) {
  language_ = language;
  ApplyMessages();
}

void TArchiverRoot::Loaded() {
  if (language_ == lgAutomatic) ApplyMessages();
}

void TArchiverRoot::SetDialogs(TEngineDialogs* dialogs) {
  dialogs_ = dialogs;
  if (dialogs_) dialogs_->ApplyTexts(DialogTexts());
}

void TArchiverRoot::ApplyMessages() {
  messages_->ApplyBuiltIn();  // every language has the same Spanish table
  if (dialogs_) dialogs_->ApplyTexts(DialogTexts());
}

TDialogTexts TArchiverRoot::DialogTexts() const {
  const TMessages& m = *messages_;
  TDialogTexts texts;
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

void TArchiverRoot::SplitFileName() { nameParts_ = archive::SplitSegmentName(fileName_); }

std::string TArchiverRoot::SegmentFileName(int k) {
  currentSegment_ = k;
  return archive::SegmentName(nameParts_, k);
}

int64_t TArchiverRoot::ArchiveStartFor(const std::string& fileName) const {
  return archive::HasExeExtension(fileName) && startOffset_ > 0 ? startOffset_ : 0;
}

void TArchiverRoot::UpdateStartOffset(const std::string& fileName) {
  if (sfxGenerator_ && archive::HasExeExtension(fileName))
    startOffset_ = sfxGenerator_->SFXCodeSize() + sfxGenerator_->TagInfoSize();
  stream_.SetStart(ArchiveStartFor(fileName));
}

// ---- header -----------------------------------------------------------------------

int32_t TArchiverRoot::GetSignature() {
  int32_t signature = archive::kSignature;
  if (OnGetSignature) OnGetSignature(this, signature);
  return signature;
}

bool TArchiverRoot::ReadHeader(TArchiveStream& stream, TArchiveHeader& header) {
  uint8_t fixed[archive::kHeaderFixedSize];
  header = TArchiveHeader();
  stream.Read(fixed, archive::kHeaderLeadSize);
  archive::ParseHeaderLead(fixed, header);
  if (header.Signature != GetSignature()) return false;
  stream.Read(fixed + archive::kHeaderLeadSize, archive::kHeaderFixedSize - archive::kHeaderLeadSize);
  int32_t commentLength = archive::ParseHeaderBody(fixed, header);
  if (header.Version > archive::kFormatVersion) throw Exception(messages_->UnknownVersion);
  // The comment cannot be longer than what the file still holds.
  if (commentLength < 0 || commentLength > stream.Remaining()) stream.ThrowReadError();
  header.Comment.resize(static_cast<size_t>(commentLength));
  stream.Read(header.Comment.data(), header.Comment.size());
  return true;
}

void TArchiverRoot::ReadCurrentHeader() {
  stream_.SeekTo(stream_.Start());
  if (!ReadHeader(stream_, header_)) throw EArchiver(FormatText(messages_->BadSignature, {fileName_}));
}

void TArchiverRoot::WriteHeader() {
  TArchiveHeader header = header_;
  // The packages' own data stays unless the application fills it anew.
  if (OnWriteUserData) {
    header.UserData.fill(0);
    OnWriteUserData(this, header.UserData);
  }
  std::vector<uint8_t> bytes = archive::SerializeHeader(header);
  os::File file;
  if (!file.Open(fileName_, os::Access::ReadWrite, os::Share::None, os::Disposition::OpenExisting))
    throw EArchiver(FormatText(messages_->CannotCreateFile, {fileName_}));
  file.Seek(stream_.Start(), os::Whence::Begin);
  file.Write(bytes.data(), bytes.size());
  file.Close();
  header_ = header;
  AfterHeaderUpdate();
}

void TArchiverRoot::AfterHeaderUpdate() {
  if (OnAfterHeaderUpdate) OnAfterHeaderUpdate(this);
}

// ---- open and close ---------------------------------------------------------------

bool TArchiverRoot::RefuseWhenBusy() {
  if (operationDepth_ == 0) return false;
  if (options_.Contains(oShowBusyMessage))
    ShowMessageBox(FormatText(messages_->ArchiverBusy, {ClassName()}), TMessageKind::Warning);
  return true;
}

void TArchiverRoot::OpenArchiveStream() {
  UpdateStartOffset(fileName_);
  if (!stream_.Open(fileName_)) {
    bool readOnly = (os::GetAttributes(fileName_) & os::faReadOnly) != 0;
    if (readOnly || !stream_.Open(fileName_))
      throw EArchiver(FormatText(messages_->CannotCreateFile, {fileName_}));
  }
  ReadOpenedHeader();
}

void TArchiverRoot::AdoptArchiveStream(os::File file) {
  UpdateStartOffset(fileName_);
  stream_.Adopt(std::move(file));
  ReadOpenedHeader();
}

void TArchiverRoot::ReadOpenedHeader() {
  try {
    ReadCurrentHeader();
  } catch (...) {
    stream_.Close();
    throw;
  }
}

void TArchiverRoot::CreateArchive() { throw EArchiver(messages_->CanNotCreateArchive); }

void TArchiverRoot::Open() {
  if (RefuseWhenBusy()) return;
  if (open_) {
    if (stream_.IsOpen()) return;
    // Open archive whose stream was closed: only reopen it.
    if (!solid_) fileName_ = SegmentFileName(header_.SegmentNumber);
    OpenArchiveStream();
    return;
  }
  opening_ = true;
  try {
    currentSegment_ = 1;
    BeforeOpen();
    if (fileName_.empty()) throw EArchiver(messages_->FileNameNeeded);
    if (!os::FileExists(fileName_)) CreateArchive();
    OpenArchiveStream();
    filesDone_ = 0;
    try {
      bool accept = true;
      if (OnAcceptArchive) OnAcceptArchive(this, header_, accept);
      if (!accept) throw EArchiver(messages_->AcceptArchiveFailed);
      ComputeTotals();
      open_ = true;
      AllocateBuffers();
      AfterOpen();
    } catch (...) {
      opening_ = false;
      Close();
      throw;
    }
  } catch (...) {
    opening_ = false;
    throw;
  }
  opening_ = false;
}

void TArchiverRoot::BeforeOpen() {
  ClearFileList();
  savedFileName_ = fileName_;
  savedOptions_ = options_;
  if (OnBeforeOpen) OnBeforeOpen(this);
}

void TArchiverRoot::AfterOpen() {
  if (OnAfterOpen) OnAfterOpen(this);
}

void TArchiverRoot::Close() {
  if (RefuseWhenBusy()) return;
  closing_ = true;
  try {
    if (open_) {
      BeforeClose();
      CloseStream();
      ForgetKey();
      open_ = false;
      FreeBuffers();
      AfterClose();
    } else {
      CloseStream();
    }
  } catch (...) {
    closing_ = false;
    throw;
  }
  closing_ = false;
}

void TArchiverRoot::BeforeClose() {
  if (OnBeforeClose) OnBeforeClose(this);
}

void TArchiverRoot::AfterClose() {
  if (savedOptions_.Contains(oCreateSolidArchives)) {
    fileName_ = savedFileName_;
    SplitFileName();
    options_ = savedOptions_;
  }
  ClearFileList();
  if (OnAfterClose && !destroying_) OnAfterClose(this);
}

void TArchiverRoot::CloseStream() {
  if (!stream_.IsOpen()) return;
  stream_.Close();
  if (open_ && options_.Contains(oCreateReadOnly) && !(header_.HeaderFlags & archive::hfReadOnly)) {
    header_.HeaderFlags |= archive::hfReadOnly;
    WriteHeader();
  }
}

void TArchiverRoot::RequireOpenArchive() {
  if (!open_) throw EArchiver(FormatText(messages_->CannotOpenFile, {fileName_}));
  if (!stream_.IsOpen()) {
    if (!solid_) fileName_ = SegmentFileName(header_.SegmentNumber);
    OpenArchiveStream();
  }
}

void TArchiverRoot::ClearFileList() {
  fileList_.clear();
  if (OnClearFileList && !destroying_) OnClearFileList(this);
}

// ---- operations -------------------------------------------------------------------

void TArchiverRoot::AllocateBuffers() {
  // BufferSize follows the header, whose BlockSize the reader has bounded.
  size_t size = std::max<size_t>(BufferSize(), 1);
  inBuffer_.assign(size, 0);
  outBuffer_.assign(size, 0);
}

void TArchiverRoot::FreeBuffers() {
  std::vector<uint8_t>().swap(inBuffer_);
  std::vector<uint8_t>().swap(outBuffer_);
}

void TArchiverRoot::StartOperation() {
  if (++operationDepth_ > 1) return;
  try {
    // Every operation starts from no result: a failure of the one before never reads as
    // this one's (the unpack of a solid archive inside Open is an operation of its own).
    operationResult_ = 0;
    abortRequested_ = false;
    bytesToProcess_ = 0;
    bytesProcessed_ = 0;
    filesDone_ = 0;
    errorYesToAll_ = false;
    startTick_ = os::TickCount();
    runningSince_ = startTick_;
    timingPauses_ = 0;
    elapsedMs_ = 0;
    AllocateBuffers();
    if (OnStartOperation) OnStartOperation(this);
    ProgressStep();
  } catch (...) {
    EndOperation();
    throw;
  }
}

void TArchiverRoot::EndOperation() {
  if (operationDepth_ == 0) return;
  if (--operationDepth_ > 0) return;
  FreeBuffers();
  endTick_ = os::TickCount();
  auto finish = [this] {
    bytesToProcess_ = 0;
    operationKind_ = TOperationKind::None;
    if (!(header_.HeaderFlags & archive::hfKeepKey)) ForgetKey();
  };
  try {
    if (OnFinishOperation) OnFinishOperation(this);
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TArchiverRoot::RequestAbort() {
  operationResult_ = -2;
  abortRequested_ = true;
}

void TArchiverRoot::ProgressStep() {
  if (abortRequested_) Abort();
  double percent = 0;
  if (SingleSegment()) {
    int count = header_.SegmentTotals.FileCount();
    percent = count > 0 ? static_cast<double>(filesDone_) / count * 100 : 0;
  } else if (bytesToProcess_ > 0) {
    percent = bytesProcessed_ / bytesToProcess_ * 100;
  } else if (header_.Totals.TotalStoredSize() > 0) {
    percent = bytesProcessed_ / header_.Totals.TotalStoredSize() * 100;
  }
  // Totals of a damaged header must not push the bar beyond its ends.
  if (!(percent >= 0)) percent = 0;
  percent = std::min(percent, 100.0);
  int rounded = static_cast<int>(std::nearbyint(percent));  // halves to even
  if (unpacking_) rounded /= 2;
  else if (opening_ && operationKind_ == TOperationKind::Enumerating) rounded = rounded / 2 + 50;
  progress_ = rounded;
  if (OnFileProgress) OnFileProgress(this, rounded);
  ShowTiming();
}

double TArchiverRoot::ElapsedMs() const {
  if (timingPauses_ > 0) return elapsedMs_;
  return elapsedMs_ + static_cast<uint32_t>(os::TickCount() - runningSince_);
}

void TArchiverRoot::PauseTiming() {
  if (timingPauses_++ == 0) elapsedMs_ += static_cast<uint32_t>(os::TickCount() - runningSince_);
}

void TArchiverRoot::ResumeTiming() {
  if (timingPauses_ > 0 && --timingPauses_ == 0) runningSince_ = os::TickCount();
}

void TArchiverRoot::ShowTiming() {
  if (!OnShowTiming) return;
  double elapsed = ElapsedMs();
  double speed = elapsed > 0 ? bytesProcessed_ / elapsed : bytesProcessed_;
  double remaining = bytesToProcess_ > bytesProcessed_ && speed != 0 ? (bytesToProcess_ - bytesProcessed_) / speed : 0;
  OnShowTiming(this, elapsed / kMsPerDay, remaining / kMsPerDay);
}

void TArchiverRoot::DisplayMessage(const std::string& display, const std::string& log) {
  if (OnDisplayMessage) OnDisplayMessage(this, display);
  if (OnAddToLog) OnAddToLog(this, log);
}

// ---- keys -------------------------------------------------------------------------

void TArchiverRoot::ForgetKey() {
  key_.clear();
  keyKnown_ = false;
}

void TArchiverRoot::RequestCryptKey() {
  std::string key;
  if (OnRequestCryptKey) {
    OnRequestCryptKey(this, key);
  } else if (dialogs_) {
    if (!InputPassword(messages_->SystemMessage, messages_->EnterDecryptKey, key)) Abort();
  }
  // Without a dialog the prompt is refused: the blocks are deciphered without a key and
  // their checksums report the wrong key.
  key_ = key;
  keyKnown_ = true;
}

std::string TArchiverRoot::EnterCryptKey() {
  std::string key;
  if (OnEnterCryptKey) {
    OnEnterCryptKey(this, key);
    return key;
  }
  if (!dialogs_) return std::string();
  for (;;) {
    key.clear();
    if (!InputPassword(messages_->SystemMessage, messages_->EnterCryptKey, key)) Abort();
    if (key.size() < MinKeyLength()) {
      ShowMessageBox(FormatText(messages_->KeyTooShort, {static_cast<int64_t>(MinKeyLength())}),
                     TMessageKind::Warning);
      continue;
    }
    std::string confirmation;
    if (!InputPassword(messages_->SystemMessage, messages_->ConfirmCryptKey, confirmation)) Abort();
    if (confirmation == key) return key;
    ShowMessageBox(messages_->KeyNotConfirmed, TMessageKind::Warning);
  }
}

// ---- dialogs ----------------------------------------------------------------------
// The timing pauses while the engine waits in one of its own dialogs.

bool TArchiverRoot::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  if (!dialogs_) return false;
  TTimingPause pause(*this);
  return dialogs_->InputQuery(caption, prompt, value);
}

bool TArchiverRoot::InputPassword(const std::string& caption, const std::string& prompt, std::string& value) {
  if (!dialogs_) return false;
  TTimingPause pause(*this);
  return dialogs_->InputPassword(caption, prompt, value);
}

void TArchiverRoot::ShowMessageBox(const std::string& text, TMessageKind kind) {
  if (!dialogs_) return;
  TTimingPause pause(*this);
  dialogs_->ShowMessageBox(text, kind);
}

bool TArchiverRoot::AskDirectory(std::string& folder) {
  return InputQuery(messages_->SystemMessage, messages_->SelectADirectory, folder);
}

bool TArchiverRoot::AskFileName(const std::string& prompt, std::string& name) {
  return InputQuery(messages_->SystemMessage, prompt, name);
}
