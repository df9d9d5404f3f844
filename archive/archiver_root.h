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
#include "archive/messages.h"
#include "archive/segment_names.h"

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

enum class TOperationKind { None, Extracting, Enumerating, Verifying };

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
  const std::string& FileName() const { return fileName_; }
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
  int32_t StartOffset() const { return startOffset_; }
  void SetStartOffset(int32_t offset) { startOffset_ = offset; }
  // The header of the open archive.
  const TArchiveHeader& Header() const { return header_; }
  // 0 while an extraction prepares, -1 while it walks the entries, 1 after it completed,
  // -2 after RequestAbort.
  int OperationResult() const { return operationResult_; }
  int Progress() const { return progress_; }
  bool IsOpen() const { return open_; }
  bool IsBusy() const { return operationDepth_ > 0; }
  const std::vector<TFileObject>& FileList() const { return fileList_; }

  // The engine's dialogs; nullptr (the default) refuses every prompt.
  TEngineDialogs* Dialogs() const { return dialogs_; }
  void SetDialogs(TEngineDialogs* dialogs);

  // After the owner was loaded: lgAutomatic reapplies the built-in texts.
  void Loaded();

  void Open();
  void Close();
  // The running operation stops with a silent abort at its next progress step.
  void RequestAbort();
  // Asks for the key of a new archive (writer side): at least MinKeyLength characters,
  // typed twice. Empty when refused.
  std::string EnterCryptKey();

  // Segment K's file name built from the parts of FileName (segment 2 of C:\PAQ\DATOS-1.EXE
  // is C:\PAQ\DATOS.001); remembers K as the current segment.
  std::string SegmentFileName(int k);

  using TNotifyEvent = std::function<void(TObject* Sender)>;
  using TMessageEvent = std::function<void(TObject* Sender, const std::string& Msg)>;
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
  TMessageEvent OnDisplayMessage;
  TMessageEvent OnAddToLog;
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
  // Virtual operations. CreateMessages runs in the constructor of each level that
  // overrides it (a constructor cannot reach an override).
  virtual std::unique_ptr<TMessages> CreateMessages() { return std::make_unique<TMessages>(); }
  // Applies the built-in texts and copies the dialog texts into the engine's dialogs.
  void ApplyMessages();
  virtual TDialogTexts DialogTexts() const;
  virtual int32_t GetSignature();
  virtual size_t GetHeaderSize() const { return header_.Size(); }
  virtual void WriteHeader();
  // False on a signature mismatch; UnknownVersion for a Version above 1.
  virtual bool ReadHeader(TArchiveStream& stream, TArchiveHeader& header);
  virtual void StartOperation();
  virtual void EndOperation();
  virtual void RequestCryptKey();
  virtual size_t MinKeyLength() const { return 10; }
  virtual size_t BufferSize() const { return static_cast<size_t>(header_.BlockSize); }
  virtual void BeforeOpen();
  virtual void AfterOpen();
  virtual void BeforeClose();
  virtual void AfterClose();
  virtual void AfterHeaderUpdate();
  virtual void ComputeTotals() {}
  [[noreturn]] virtual void CreateArchive();
  virtual bool NextSegmentIfAtEnd() { return false; }
  virtual bool AskDirectory(std::string& folder);
  virtual bool AskFileName(const std::string& prompt, std::string& name);
  virtual void ShowMessageBox(const std::string& text, TMessageKind kind);
  virtual bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);
  virtual bool InputPassword(const std::string& caption, const std::string& prompt, std::string& value);
  virtual void UpdateStartOffset(const std::string& fileName);
  // The archive start in a file: StartOffset in an ".EXE" when positive, else 0.
  int64_t ArchiveStartFor(const std::string& fileName) const;
  virtual void SolidAfterOpen() {}
  virtual void SolidBeforeClose() {}

  // True (after the busy warning when asked for) while an operation runs.
  bool RefuseWhenBusy();
  // Opens FileName's stream and reads its header (Open's step 4).
  void OpenArchiveStream();
  // The same with File, the open file that FileName names, in place of opening the name.
  void AdoptArchiveStream(os::File file);
  // Seeks to the archive start and reads the header of the open stream into Header.
  virtual void ReadCurrentHeader();
  // Closes the stream; rewrites the header with the read-only flag when asked for.
  void CloseStream();
  // The archive must be open for an operation; its stream is reopened when it was closed.
  void RequireOpenArchive();
  void ProgressStep();
  void PauseTiming();
  void ResumeTiming();
  // Pauses the timing for a scope (the engine waiting in one of its own dialogs).
  class TTimingPause {
   public:
    explicit TTimingPause(TArchiverRoot& root) : root_(root) { root_.PauseTiming(); }
    ~TTimingPause() { root_.ResumeTiming(); }
    TTimingPause(const TTimingPause&) = delete;
    TTimingPause& operator=(const TTimingPause&) = delete;

   private:
    TArchiverRoot& root_;
  };
  void ClearFileList();
  void DisplayMessage(const std::string& display, const std::string& log);
  void ForgetKey();
  bool AtSegmentEnd() const { return stream_.Position() >= SegmentEnd(); }
  int64_t SegmentEnd() const { return stream_.Start() + header_.SegmentSize; }
  bool SingleSegment() const { return options_.Contains(oOpenSingleSegment); }
  void SplitFileName();
  std::string Text(const std::string& pattern, std::initializer_list<archive::TFormatArg> args) const {
    return archive::FormatText(pattern, args);
  }

  std::unique_ptr<TMessages> messages_;
  TArchiveStream stream_;
  TArchiveHeader header_;
  TFileEntry currentEntry_;
  std::string fileName_;
  // Parts of FileName: drive, folder, base name without "-digits", extension with its dot.
  archive::TSegmentNameParts nameParts_;
  TOptions options_ = DefaultOptions();
  std::string savedFileName_;
  TOptions savedOptions_;
  int32_t startOffset_ = 0;
  int currentSegment_ = 1;
  bool open_ = false;
  bool opening_ = false;
  bool closing_ = false;
  bool destroying_ = false;
  bool solid_ = false;  // FileName names the temporary file of a solid archive

  int operationDepth_ = 0;
  TOperationKind operationKind_ = TOperationKind::None;
  bool abortRequested_ = false;
  bool errorYesToAll_ = false;
  int operationResult_ = 0;
  int progress_ = 0;
  // Stored bytes (8 per block header included).
  double bytesToProcess_ = 0;
  double bytesProcessed_ = 0;
  double totalToProcess_ = 0;  // decided by ComputeTotals
  int filesDone_ = 0;
  // Progress of the solid unpack counts 0..50, the enumeration inside Open 50..100.
  bool unpacking_ = false;

  uint32_t startTick_ = 0, endTick_ = 0;
  double elapsedMs_ = 0;
  uint32_t runningSince_ = 0;
  int timingPauses_ = 0;

  std::string key_;
  bool keyKnown_ = false;
  std::vector<uint8_t> inBuffer_, outBuffer_;
  std::vector<TFileObject> fileList_;
  TEngineDialogs* dialogs_ = nullptr;

 private:
  void AllocateBuffers();
  void FreeBuffers();
  // The header of the stream just opened; a failure closes the stream again.
  void ReadOpenedHeader();
  void ShowTiming();
  double ElapsedMs() const;

  TObject* owner_;
  std::string name_;
  int32_t blockSize_ = archive::kDefaultBlockSize;
  TErrorAction errorAction_ = eaAsk;
  std::string filter_ = "*.*";
  TLanguage language_ = lgAutomatic;
  TCustomSFXGenerator* sfxGenerator_ = nullptr;
};
