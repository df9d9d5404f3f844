// The extractor component: walks the catalogue of an open archive, verifies and inflates
// its blocks and writes the extracted files, with events before, during and after every
// file. TCustomExtractor holds the extraction; TExtractor adds the inflate (inflate.h) and the cipher.
//
// Sources: extractor.cpp (catalogue, blocks, totals, enumeration), extraction.cpp
// (ExtractAll), verification.cpp (the check before writing), segments.cpp (segment
// changes), solid.cpp (solid archives); the state they share is in reader_state.h.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "archive/archiver_root.h"
#include "archive/block_batch.h"
#include "archive/cipher.h"
#include "archive/staged_installation.h"
#include "os/file.h"
#include "os/folder.h"

namespace archive {

class TCustomExtractor : public TArchiverRoot {
 public:
  explicit TCustomExtractor(TObject* owner = nullptr);
  ~TCustomExtractor() override;
  std::string ClassName() const override { return "TCustomExtractor"; }

  TExtrMessages& Messages() { return static_cast<TExtrMessages&>(TArchiverRoot::Messages()); }
  const std::string& ExtractPath() const { return extractPath_; }
  void SetExtractPath(const std::string& path) { extractPath_ = path; }
  TRestoreAction RestoreAction() const { return restoreAction_; }
  void SetRestoreAction(TRestoreAction action) { restoreAction_ = action; }

  // Extracts every entry into ExtractPath. With VerifyBeforeWriting, every block of a
  // segment is read, deciphered and checked against its checksum, without inflating, when
  // the extraction first reaches an entry in that segment (a package of one segment: before
  // anything is written): a failure there is dispatched as it would be while extracting
  // (OnError, the error action), before any file that starts in the segment is written.
  void ExtractAll();
  bool VerifyBeforeWriting() const { return verifyBeforeWriting_; }
  void SetVerifyBeforeWriting(bool verify) { verifyBeforeWriting_ = verify; }
  // Walks the catalogue, firing OnEnumeration and filling the catalogue list.
  void Enumerate();
  // Reads, deciphers, checks and inflates every block of every entry and writes nothing:
  // the first failure leaves the operation. Status text CheckingFile per entry; progress
  // and OperationResult as in ExtractAll.
  void VerifyAll();
  // The destination folder of an entry's stored name under the current settings; a
  // drive or share the name asks for is looked up (the drive's root, the share).
  std::string DestinationFolder(const std::string& entryName) const;
  // The folder OnExtractFile is offered: DestinationFolder without any look-up, so a
  // name with a drive or a share proposes its own folder as stored. ExtractAll resolves
  // it by DestinationFolder only when the application accepts the entry and leaves the
  // proposal unchanged, so the application's own policy decides before any server or
  // drive the package names is reached.
  std::string ProposedFolder(const std::string& entryName) const;
  // Whether the first segment of the open archive seals the later ones (each segment's
  // header holds the SHA-256 of the next segment's file, which is checked when that file
  // is opened, before anything of it is read), and the highest segment found to match its
  // seal so far (0: none).
  bool SegmentsSealed() const { return Archive().Sealed; }
  int LastSegmentChecked() const { return Archive().LastSegmentChecked; }

  std::function<void(TObject* Sender, const TFileEntry& FileEntry)> OnEnumeration;
  std::function<void(TObject* Sender, const TFileEntry& FileEntry, std::string& DestPath, bool& Accept)> OnExtractFile;
  std::function<void(TObject* Sender, int Index, std::string& DestPath, bool& Accept)> OnExtractFileByIndex;
  std::function<void(TObject* Sender, const TFileEntry& FileEntry, const std::string& DestPath)> OnFileExtracted;
  // What an extraction did beside its files, in Spanish, for the application's log: an
  // interrupted extraction found in ExtractPath and finished or undone, a replaced file
  // left to be deleted at the next start.
  std::function<void(TObject* Sender, const std::string& note)> OnStagingNote;
  // Called now and then while the staged files are put in place, which for thousands of
  // files takes seconds: a window goes on painting and answering. Nothing cancels the
  // commit, and what the handler throws is ignored.
  std::function<void(TObject* Sender)> OnCommitting;
  std::function<void(TObject* Sender, const Exception& E, const TFileEntry& FileEntry, TErrorAction& ErrorAction)>
      OnError;
  // Replaces the inflate of a compressed block: DestSize comes in as the capacity and goes
  // out as the produced length; the answer is success.
  std::function<bool(TObject* Sender, uint8_t* DestBlock, int& DestSize, const uint8_t* SrcBlock, int SrcSize)>
      OnUncompressBlock;
  // Replaces the deciphering of a block (DestBlock and SrcBlock are the same buffer);
  // DestSize comes in as SrcSize and goes out as the plain length.
  std::function<void(TObject* Sender, uint8_t* DestBlock, const uint8_t* SrcBlock, int& DestSize, int SrcSize)>
      OnDecryptBlock;

 protected:
  std::unique_ptr<TMessages> CreateMessages() override { return std::make_unique<TExtrMessages>(); }
  EngineDialogTexts DialogTexts() const override;
  bool ReadHeader(ArchiveStream& stream, TArchiveHeader& header) override;
  void ReadCurrentHeader() override;
  void BeforeOpen() override;
  void CheckOpenedFile() override;
  void StartOperation() override;
  void AfterOpen() override;
  void BeforeClose() override;
  void ComputeTotals() override;
  bool NextSegmentIfAtEnd() override;
  void SolidAfterOpen() override;
  void SolidBeforeClose() override;
  // Produce the data of a block whose checksum holds into Dest (capacity BlockSize) and
  // return its length.
  virtual size_t UncompressBlock(const uint8_t* source, size_t sourceSize, uint8_t* dest, size_t capacity);
  // Deciphers Size bytes of Block in place and returns the plain length.
  virtual size_t DecryptBlock(uint8_t* block, size_t size);

  [[noreturn]] void ThrowBadCRC() const;
  // The folder, held: the levels it shares with ExtractPath as the system resolves them
  // (the user's own path), every level after them entered without following a link,
  // junction or reparse point; missing levels are created.
  // Creating (when given) is told of every level before it is created.
  os::Folder ForceFolders(const std::string& folder,
                          const std::function<void(const std::string& path)>& creating = nullptr);
  // The entry being read (archive/reader_state.h).
  const EntryCursor& Cursor() const { return cursor_; }
  // The temporary file of a solid archive while it is open (empty otherwise).
  const std::string& SolidTempFileName() const { return Archive().TempFileName; }

 private:
  // Reading.
  void ReadEntry(TFileEntry& entry);
  // Reads, deciphers, checks and inflates one block of the current entry, which may use
  // at most Available stored bytes. Returns the data; Consumed gets 8 + stored length.
  struct BlockData {
    const uint8_t* Data;
    size_t Size;
  };
  BlockData ReadBlock(int64_t available, int64_t& consumed);
  // Reads one block into Dest (room for Capacity bytes, at most the input buffer's size
  // is accepted) and deciphers it; the checksum is left to the caller, whose failure is
  // ThrowBadChecksum.
  StoredBlock ReadStoredBlock(int64_t available, int64_t& consumed, uint8_t* dest, size_t capacity);
  [[noreturn]] void ThrowBadChecksum() const;
  // The data of a block whose checksum holds: its stored bytes, or inflated into Out.
  BlockData CheckedBlockData(const uint8_t* stored, const StoredBlock& block);
  // True while more entries follow (changing to the next segment when one ends).
  bool MoreEntries();
  void SkipEntry();
  void ChangeSegment(int k);

  // Extraction.
  // OperationResult := orFailed as the entry loop starts.
  void WalkingEntries();
  // The bracket and the catalogue loop shared by ExtractAll and VerifyAll: EachEntry runs
  // with the entry read into the current entry.
  // AfterEntries runs once every entry is done, inside the operation.
  void WalkCatalogue(OperationKind kind, const std::function<void()>& eachEntry,
                     const std::function<void()>& afterEntries = nullptr);
  void ExtractEntry(const std::string& target);
  bool ShouldWrite(const std::string& target);
  // The folder of an entry (ForceFolders), held from one entry to the next during one
  // extraction: when the next entry's folder has the same name, the held folder is used
  // again instead of being walked anew (a held folder is never re-resolved by name, so no
  // link put in its place is followed).
  // The first one held also holds the extraction root for the staging's journals.
  std::shared_ptr<const os::Folder> EntryFolder(const std::string& folder);
  // Writes the current entry for Target in its Folder: under a temporary name created
  // there, written, flushed and closed, then staged (archive/staged_installation.h).
  void WriteTarget(const std::shared_ptr<const os::Folder>& folder, const std::string& target);
  // Before anything is written: the package's files against the free space where the
  // extraction goes (EArchiverNoSpace through the error dispatch).
  void CheckFreeSpace();
  // Puts the staged files in place; a failure goes through the error dispatch.
  void CommitStaged();
  // Whether a file is one of the package's own: the file being read or a segment file.
  bool IsPackageFile(const os::FileIdentity& identity);
  // The current entry's blocks, part after part, into Out (nullptr: read and check only).
  void CopyBlocks(os::File* out);
  // The next blocks of the current part (Consumed bytes of it done) as CopyBlocks would
  // take them one by one: read ahead into the block batch, their checksums computed
  // together, then each in turn checked, inflated and put. A failure to read a block comes
  // after the blocks before it have been put, as it would one by one. False, with nothing
  // read, where the blocks are read one by one instead: fewer than two left, blocks too
  // large for two in the batch, or the application's decipher (it runs as a block is read).
  bool CopyBatch(os::File* out, int64_t& consumed, int64_t& end);
  // A block's data into Out at End (nullptr: nowhere), then its progress step.
  void PutBlock(os::File* out, const BlockData& data, int64_t consumed, int64_t& end);
  // OnError, the error action and the error dialog: true when extraction goes on (the
  // entry skipped); a silent abort when the user was told; false when the failure
  // itself must leave the operation.
  bool DispatchError(const Exception& error, const TFileEntry& entry, double bytesBefore);
  // OnError, the error action and the error dialog, without acting on the answer.
  struct ErrorDecision {
    bool Proceed;  // go on with the next entry
    bool Told;     // OnError or the dialog has shown the failure
  };
  ErrorDecision DecideOnError(const Exception& error, const TFileEntry& entry);

  // The checksum pass of an extraction (verification.cpp): the current segment from the
  // current entry to its end, once per segment and extraction; the position is kept.
  void CheckSegmentBeforeWriting();
  // The parts whose blocks wait in the batch to be checked together (verification.cpp).
  struct UncheckedParts;
  // Reads the next entry and its part's blocks in this segment into the batch.
  void CheckNextPart(BlockBatch& batch, UncheckedParts& parts);
  void CheckBlocks(BlockBatch& batch, UncheckedParts& parts);
  // Checks the blocks in the batch and empties it; a bad one is thrown for its own part.
  void CheckWaitingBlocks(BlockBatch& batch, UncheckedParts& parts);
  void ShowCheckStatus(const TFileEntry& entry);
  bool SegmentChecksOut(const std::string& fileName, int k, int32_t archiveId);
  // Whether the stream reads the inner archive of a solid package (its temporary file).
  bool ReadingInnerArchive() const;
  // The seal of the next segment in the header just read, kept when the header is
  // trusted: the first segment's, or a later one's that matched its own seal.
  void NoteSegmentSeal();
  bool ProbeHeader(const std::string& fileName, TArchiveHeader& header);
  std::string AskSegmentOnRemovable(int k, int32_t archiveId);
  std::string AskSegmentFile(int k, int32_t archiveId);
  void LocateLastSegment();
  bool IsLastSegmentOf(const std::string& fileName, int32_t archiveId);
  std::string SearchLastSegmentOnDrive(const std::string& drive, int32_t archiveId);
  os::File CreateTempFile();
  void UnpackSolidEntry(os::File& temp);

  // Published properties.
  std::string extractPath_;
  TRestoreAction restoreAction_ = raAsk;
  bool verifyBeforeWriting_ = false;
  // The extraction's state (archive/reader_state.h).
  EntryCursor cursor_;
  HeldFolder heldFolder_;
  // The files of the running extraction, until their commit (nullptr otherwise).
  StagedInstallation* staging_ = nullptr;
};

class TExtractor : public TCustomExtractor {
 public:
  explicit TExtractor(TObject* owner = nullptr);
  std::string ClassName() const override { return "TExtractor"; }
  TBlowFish& Cipher() { return *cipher_; }

 protected:
  size_t BufferSize() const override;
  size_t UncompressBlock(const uint8_t* source, size_t sourceSize, uint8_t* dest, size_t capacity) override;
  size_t DecryptBlock(uint8_t* block, size_t size) override;

 private:
  std::unique_ptr<TBlowFish> cipher_;
};

}  // namespace archive
