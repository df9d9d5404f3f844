// The root of the archive components: the archive file and its header, the published
// properties, the open and close sequence with its events, the busy guard, the operation
// bracket, progress and timing, the key, segment names and the engine's dialogs.
// Everything runs on the caller's thread; the engine never pumps window messages.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_stream.h"
#include "archive/engine_dialogs.h"
#include "archive/extractor_types.h"
#include "archive/format.h"
#include "archive/held_files.h"
#include "archive/messages.h"
#include "archive/reader_state.h"

namespace archive {

// One catalogue item: a copy of an entry.
class TFileObject {
 public:
  explicit TFileObject(const TFileEntry& entry) : FileEntry(entry) {}
  TFileEntry FileEntry;
};

// An optional source of the archive start inside an ".EXE" (not used by the installer).
class TCustomSFXGenerator {
 public:
  virtual ~TCustomSFXGenerator() = default;
  virtual int32_t SFXCodeSize() const = 0;
  virtual int32_t TagInfoSize() const = 0;
};

class TArchiverRoot : public TObject {
 public:
  explicit TArchiverRoot(TObject* owner = nullptr);
  ~TArchiverRoot() override;
  TArchiverRoot(const TArchiverRoot&) = delete;
  TArchiverRoot& operator=(const TArchiverRoot&) = delete;
  std::string ClassName() const override { return "TArchiverRoot"; }

  TObject* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }

  // Published properties.
  int32_t BlockSize() const { return blockSize_; }
  void SetBlockSize(int32_t size);  // values below 1024 are ignored
  TErrorAction ErrorAction() const { return errorAction_; }
  void SetErrorAction(TErrorAction action) { errorAction_ = action; }
  const std::string& FileName() const { return archive_.FileName; }
  // A different text (case-sensitive) closes the open archive first.
  void SetFileName(const std::string& fileName);
  const std::string& Filter() const { return filter_; }
  void SetFilter(const std::string& filter) { filter_ = filter; }
  TLanguage Language() const { return language_; }
  void SetLanguage(TLanguage language);
  TMessages& Messages() { return *messages_; }
  TOptions Options() const { return options_; }
  void SetOptions(TOptions options) { options_ = options; }
  TCustomSFXGenerator* SFXGenerator() const { return sfxGenerator_; }
  void SetSFXGenerator(TCustomSFXGenerator* generator) { sfxGenerator_ = generator; }

  // The archive start inside an ".EXE" file (from its trailer).
  int32_t StartOffset() const { return archive_.StartOffset; }
  void SetStartOffset(int32_t offset) { archive_.StartOffset = offset; }
  // The header of the open archive.
  const TArchiveHeader& Header() const { return archive_.Header; }
  // 0 while an extraction prepares, -1 while it walks the entries, 1 after it completed,
  // -2 after RequestAbort: the values of TOperationResult (orNone, orFailed, orCompleted,
  // orAborted).
  int OperationResult() const { return operation_.Result; }
  int Progress() const { return operation_.Progress; }
  bool IsOpen() const { return archive_.Open; }
  bool IsBusy() const { return operation_.Depth > 0; }
  const std::vector<TFileObject>& FileList() const { return fileList_; }

  // The engine's dialogs; nullptr (the default) refuses every prompt.
  EngineDialogsBase* Dialogs() const { return dialogs_; }
  void SetDialogs(EngineDialogsBase* dialogs);

  // After the owner was loaded: lgAutomatic reapplies the built-in texts.
  void Loaded();

  void Open();
  void Close();
  // FileName's file, already open for reading with writes and deletion by others denied
  // (the installer's own file, opened once at start-up): from now on the component reads
  // that name through File, never by opening the name, and every other archive file it
  // reads (a later segment) is opened by name once, when first looked at, and read
  // through that same handle after. The files stay held until the component goes: Close
  // keeps them.
  void HoldArchiveFile(os::File file);
  // The running operation stops with a silent abort at its next progress step.
  void RequestAbort();
  // Asks for the key of a new archive (writer side): at least MinKeyLength characters,
  // typed twice. Empty when refused.
  std::string EnterCryptKey();

  // Segment K's file name built from the parts of FileName (segment 2 of C:\PAQ\DATOS-1.EXE
  // is C:\PAQ\DATOS.001); remembers K as the current segment.
  std::string SegmentFileName(int k);

  using TNotifyEvent = std::function<void(TObject* Sender)>;
  using MessageEvent = std::function<void(TObject* Sender, const std::string& Msg)>;
  TNotifyEvent OnBeforeOpen;
  std::function<void(TObject* Sender, const TArchiveHeader& Header, bool& Accept)> OnAcceptArchive;
  std::function<void(TObject* Sender, int32_t& Signature)> OnGetSignature;
  std::function<void(TObject* Sender, const std::string& Comment)> OnShowComment;
  TNotifyEvent OnAfterOpen;
  TNotifyEvent OnBeforeClose;
  TNotifyEvent OnAfterClose;
  TNotifyEvent OnClearFileList;
  TNotifyEvent OnStartOperation;
  TNotifyEvent OnFinishOperation;
  std::function<void(TObject* Sender, int Percent)> OnFileProgress;
  std::function<void(TObject* Sender, TDateTime ElapsedTime, TDateTime RemainingTime)> OnShowTiming;
  MessageEvent OnDisplayMessage;
  MessageEvent OnAddToLog;
  std::function<void(TObject* Sender, std::string& Key)> OnRequestCryptKey;
  std::function<void(TObject* Sender, std::string& Key)> OnEnterCryptKey;
  std::function<void(TObject* Sender, TUserData& UserData)> OnWriteUserData;
  TNotifyEvent OnAfterHeaderUpdate;
  std::function<void(TObject* Sender, int Segment, std::string& Drive)> OnInsertDisk;
  std::function<void(TObject* Sender, std::string& Drive)> OnInsertLastDisk;
  std::function<void(TObject* Sender, int Segment, std::string& FileName)> OnLocateSegment;
  std::function<void(TObject* Sender, std::string& Path)> OnLocateLastSegment;
  TNotifyEvent OnSegmentChanged;

 protected:
  // Hooks the extractor overrides. CreateMessages runs in the constructor of each level
  // that overrides it (a constructor cannot reach an override): RecreateMessages.
  virtual std::unique_ptr<TMessages> CreateMessages() { return std::make_unique<TMessages>(); }
  virtual EngineDialogTexts DialogTexts() const;
  // False on a signature mismatch; UnknownVersion for a Version above 1.
  virtual bool ReadHeader(ArchiveStream& stream, TArchiveHeader& header);
  // Seeks to the archive start and reads the header of the open stream into Header.
  virtual void ReadCurrentHeader();
  virtual void StartOperation();
  virtual size_t BufferSize() const { return static_cast<size_t>(archive_.Header.BlockSize); }
  virtual void BeforeOpen();
  virtual void AfterOpen();
  virtual void BeforeClose();
  virtual void ComputeTotals() {}
  virtual bool NextSegmentIfAtEnd() { return false; }
  virtual void SolidAfterOpen() {}
  virtual void SolidBeforeClose() {}
  // Checks the file of a stream just opened, before its header is read.
  virtual void CheckOpenedFile() {}

  // The reader's state, one type per concern (archive/reader_state.h).
  ReaderArchive& Archive() { return archive_; }
  const ReaderArchive& Archive() const { return archive_; }
  ReaderOperation& Operation() { return operation_; }
  const ReaderOperation& Operation() const { return operation_; }
  ReaderKey& CryptKey() { return cryptKey_; }
  BlockBuffers& Buffers() { return buffers_; }
  const TMessages& Texts() const { return *messages_; }
  void RecreateMessages() { messages_ = CreateMessages(); }

  // Runs Body as one operation of Kind (None keeps the kind set): StartOperation, Body,
  // EndOperation, whichever way Body is left.
  void RunOperation(OperationKind kind, const std::function<void()>& body);
  // True (after the busy warning when asked for) while an operation runs.
  bool RefuseWhenBusy();
  // Opens FileName's stream and reads its header (Open's step 4).
  void OpenArchiveStream();
  // Opens Name into Stream: by name, or through the held file of that name once the
  // component holds its files (HoldArchiveFile); Keep says the stream is to be read (a
  // name opened now is held from then on) rather than probed. False with the system's
  // error code in os::LastError().
  bool OpenArchiveFile(const std::string& name, ArchiveStream& stream, bool keep);
  // Whether Name's file is held: it is read as held, whatever the name now names.
  bool IsArchiveFileHeld(const std::string& name) const { return held_.IsHeld(name); }
  // The same with File, the open file that FileName names, in place of opening the name.
  void AdoptArchiveStream(os::File file);
  // Closes the stream; rewrites the header with the read-only flag when asked for.
  void CloseStream();
  // The archive must be open for an operation; its stream is reopened when it was closed.
  void RequireOpenArchive();
  // The archive start in a file: StartOffset in an ".EXE" when positive, else 0.
  int64_t ArchiveStartFor(const std::string& fileName) const;
  void ProgressStep();
  void ClearFileList();
  void AddToFileList(const TFileEntry& entry) { fileList_.emplace_back(entry); }
  void DisplayMessage(const std::string& display, const std::string& log);
  bool SingleSegment() const { return options_.Contains(oOpenSingleSegment); }
  void SplitFileName();
  void RequestCryptKey();
  // The engine's own dialogs (through Dialogs, the timing paused while they wait).
  bool AskFileName(const std::string& prompt, std::string& name);
  void ShowMessageBox(const std::string& text, MessageKind kind);
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);

 private:
  // Applies the built-in texts and copies the dialog texts into the engine's dialogs.
  void ApplyMessages();
  int32_t GetSignature();
  void WriteHeader();
  void AfterHeaderUpdate();
  void EndOperation();
  size_t MinKeyLength() const { return 10; }
  void AfterClose();
  [[noreturn]] void CreateArchive();
  void UpdateStartOffset(const std::string& fileName);
  bool AskDirectory(std::string& folder);
  bool InputPassword(const std::string& caption, const std::string& prompt, std::string& value);
  void AllocateBuffers();
  // The header of the stream just opened; a failure closes the stream again.
  void ReadOpenedHeader();
  void ShowTiming();

  std::unique_ptr<TMessages> messages_;
  ReaderArchive archive_;
  ReaderOperation operation_;
  ReaderKey cryptKey_;
  BlockBuffers buffers_;
  std::vector<TFileObject> fileList_;
  HeldFiles held_;
  EngineDialogsBase* dialogs_ = nullptr;

  // Published properties.
  TObject* owner_;
  std::string name_;
  int32_t blockSize_ = kDefaultBlockSize;
  TErrorAction errorAction_ = eaAsk;
  std::string filter_ = "*.*";
  TLanguage language_ = lgAutomatic;
  TOptions options_ = DefaultOptions();
  TCustomSFXGenerator* sfxGenerator_ = nullptr;
};

}  // namespace archive
