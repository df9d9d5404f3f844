#include "archive/extractor.h"

#include <cstring>
#include <utility>

#include "archive/checksum.h"
#include "archive/exceptions.h"
#include "archive/inflate.h"
#include "os/scope_guards.h"

namespace archive {

namespace {
// Longer stored names are damage, not paths.
constexpr int32_t kMaxNameLength = 32767;

}  // namespace

TCustomExtractor::TCustomExtractor(TObject* owner) : TArchiverRoot(owner) { RecreateMessages(); }

TCustomExtractor::~TCustomExtractor() {
  Archive().Destroying = true;
  try {
    if (!IsBusy()) Close();  // here, so that the solid clean-up still runs
  } catch (...) {
  }
}

EngineDialogTexts TCustomExtractor::DialogTexts() const {
  EngineDialogTexts texts = TArchiverRoot::DialogTexts();
  const auto& m = static_cast<const TExtrMessages&>(Texts());
  texts.ReplaceFile = m.ReplaceFile;
  texts.WithFile = m.WithFile;
  texts.ConfirmFileOverwrite = m.ConfirmFileOverwrite;
  return texts;
}

bool TCustomExtractor::ReadHeader(ArchiveStream& stream, TArchiveHeader& header) {
  const int64_t start = stream.Position();
  if (!TArchiverRoot::ReadHeader(stream, header)) return false;
  // The block size decides the buffers: a damaged value must not allocate without bound.
  if (header.BlockSize < 1 || header.BlockSize > kMaxBlockSize) ThrowBadCRC();
  // A segment holds at least its own header (else its catalogue would read as empty and
  // an extraction "succeed" with nothing written); one that runs past the end of its file
  // is a truncated package, refused before anything is extracted from it.
  if (header.SegmentSize < static_cast<int64_t>(header.Size())) ThrowBadCRC();
  if (start + header.SegmentSize > stream.Size()) stream.ThrowReadError();
  return true;
}

void TCustomExtractor::ReadCurrentHeader() {
  TArchiveHeader previous = Archive().Header;
  TArchiverRoot::ReadCurrentHeader();
  if (!Archive().Open && !Archive().Opening) return;  // a file's header read on its own
  // One archive has one block size (every segment's header repeats it), and the block
  // buffers hold blocks of that size: a segment that states another is damage, whichever
  // way it is reached (a segment change, the search for the last segment, a reopen). The
  // header in force stays the last sound one, so a later operation starts from there.
  if (Archive().BlockSize == 0) {
    Archive().BlockSize = Archive().Header.BlockSize;
  } else if (Archive().Header.BlockSize != Archive().BlockSize) {
    Archive().Header = std::move(previous);
    ThrowBadCRC();
  }
  NoteSegmentSeal();
}

void TCustomExtractor::BeforeOpen() {
  Archive().BlockSize = 0;
  Archive().Sealed = false;
  Archive().SegmentDigests.clear();
  Archive().LastSegmentChecked = 0;
  TArchiverRoot::BeforeOpen();
}

void TCustomExtractor::StartOperation() {
  if (Operation().Depth == 0) Operation().OverwriteYesToAll = false;
  TArchiverRoot::StartOperation();
}

void TCustomExtractor::AfterOpen() {
  if (!Archive().Header.Comment.empty() && OnShowComment) OnShowComment(this, Archive().Header.Comment);
  SolidAfterOpen();
  TArchiverRoot::AfterOpen();
  if (Options().Contains(oEnumerateAfterOpen) || Options().Contains(oMaintainFileDirectory)) Enumerate();
}

void TCustomExtractor::BeforeClose() {
  TArchiverRoot::BeforeClose();
  SolidBeforeClose();
}

void TCustomExtractor::ComputeTotals() {
  Operation().Timing.ClearElapsed();
  if (SingleSegment()) {
    Operation().TotalToProcess = 0;
  } else if (Archive().Header.SegmentNumber == 1 &&
             Archive().Header.SegmentTotals.TotalStoredSize() < Archive().Header.Totals.TotalStoredSize()) {
    Operation().TotalToProcess = Archive().Header.Totals.TotalStoredSize();
  } else {
    if (!(Archive().Header.HeaderFlags & hfLastSegment)) LocateLastSegment();
    Operation().TotalToProcess = Archive().Header.Totals.TotalStoredSize();
  }
}

// ---- reading ----------------------------------------------------------------------

void TCustomExtractor::ThrowBadCRC() const { throw EArchiverBadCRC(static_cast<const TExtrMessages&>(Texts()).BadCRC); }

void TCustomExtractor::ReadEntry(TFileEntry& entry) {
  // Every length must fit in what remains of the segment (else damage) and of the file
  // (else the read error of a truncated archive).
  auto require = [this](int64_t count) {
    if (Archive().Stream.Position() + count > Archive().SegmentEnd()) ThrowBadCRC();
    if (count > Archive().Stream.Remaining()) Archive().Stream.ThrowReadError();
  };
  uint8_t fixed[kEntryFixedSize];
  require(4);
  Archive().Stream.Read(fixed, 4);
  int32_t nameLength = ParseEntryNameLength(fixed);
  if (nameLength < 0 || nameLength > kMaxNameLength) ThrowBadCRC();
  require(int64_t{nameLength} + kEntryFixedSize - 4);
  TFileEntry read;
  read.Name.resize(static_cast<size_t>(nameLength));
  Archive().Stream.Read(read.Name.data(), read.Name.size());
  Archive().Stream.Read(fixed, kEntryFixedSize - 4);
  ParseEntryFields(fixed, read);
  if (read.PartStoredSize < 0 || Archive().Stream.Position() + read.PartStoredSize > Archive().SegmentEnd())
    ThrowBadCRC();
  if (read.Size < 0 || read.FileOffset < 0 || read.FileOffset > read.Size) ThrowBadCRC();
  // An empty file or a folder has no blocks: stored bytes there would be read as the next
  // entry.
  if ((read.Size == 0 || (read.Flags & efFolder)) && read.PartStoredSize != 0) ThrowBadCRC();
  entry = std::move(read);
}

StoredBlock TCustomExtractor::ReadStoredBlock(int64_t available, int64_t& consumed, uint8_t* dest, size_t capacity) {
  if (available < static_cast<int64_t>(kBlockHeaderSize)) ThrowBadCRC();
  uint8_t head[kBlockHeaderSize];
  Archive().Stream.Read(head, sizeof head);
  BlockHeader block = ParseBlockHeader(head);
  int64_t stored = block.StoredLength();
  // Longer than the part or than the input buffer (BlockSize + BlockSize div 100): damage.
  if (stored > available - static_cast<int64_t>(sizeof head) || stored > static_cast<int64_t>(Buffers().In.size()) ||
      stored > static_cast<int64_t>(capacity))
    ThrowBadCRC();
  Archive().Stream.Read(dest, static_cast<size_t>(stored));
  consumed = static_cast<int64_t>(sizeof head) + stored;

  size_t plain = static_cast<size_t>(stored);
  if (cursor_.Entry.Flags & efEncrypted) {
    if (!CryptKey().Known) RequestCryptKey();
    plain = DecryptBlock(dest, plain);
  }
  return {plain, block.Compressed(), block.BlockCheck};
}

void TCustomExtractor::ThrowBadChecksum() const {
  // An enciphered block that does not check out was deciphered with the wrong key.
  if (cursor_.Entry.Flags & efEncrypted) throw EArchiverBadKey(static_cast<const TExtrMessages&>(Texts()).BadKey);
  ThrowBadCRC();
}

TCustomExtractor::BlockData TCustomExtractor::ReadBlock(int64_t available, int64_t& consumed) {
  std::vector<uint8_t>& in = Buffers().In;
  const StoredBlock block = ReadStoredBlock(available, consumed, in.data(), in.size());
  // The checksum's verdict first: the inflate is only ever given checked bytes.
  if (BlockChecksum(in.data(), block.Size) != block.Check) ThrowBadChecksum();
  return CheckedBlockData(in.data(), block);
}

TCustomExtractor::BlockData TCustomExtractor::CheckedBlockData(const uint8_t* stored, const StoredBlock& block) {
  if (!block.Compressed) return {stored, block.Size};
  std::vector<uint8_t>& out = Buffers().Out;
  // The capacity handed on is the header's BlockSize and never more than the output
  // buffer holds, whatever header is in force.
  const size_t capacity = static_cast<size_t>(Archive().Header.BlockSize);
  if (capacity > out.size()) ThrowBadCRC();
  return {out.data(), UncompressBlock(stored, block.Size, out.data(), capacity)};
}

size_t TCustomExtractor::UncompressBlock(const uint8_t* source, size_t sourceSize, uint8_t* dest, size_t capacity) {
  if (OnUncompressBlock) {
    int destSize = static_cast<int>(capacity);
    bool ok = OnUncompressBlock(this, dest, destSize, source, static_cast<int>(sourceSize));
    if (!ok || destSize < 0 || static_cast<size_t>(destSize) > capacity)
      throw EArchiverUncompress(Messages().CouldNotUncompressBlock);
    return static_cast<size_t>(destSize);
  }
  if (sourceSize > capacity) throw EArchiverUncompress(Messages().CouldNotUncompressBlock);
  std::memcpy(dest, source, sourceSize);
  return sourceSize;
}

size_t TCustomExtractor::DecryptBlock(uint8_t* block, size_t size) {
  if (!OnDecryptBlock) return size;
  int destSize = static_cast<int>(size);
  OnDecryptBlock(this, block, block, destSize, static_cast<int>(size));
  if (destSize < 0 || static_cast<size_t>(destSize) > size) ThrowBadCRC();
  return static_cast<size_t>(destSize);
}

bool TCustomExtractor::MoreEntries() {
  while (Archive().AtSegmentEnd()) {
    if ((Archive().Header.HeaderFlags & hfLastSegment) || SingleSegment()) return false;
    ChangeSegment(Archive().Header.SegmentNumber + 1);
  }
  return true;
}

void TCustomExtractor::SkipEntry() {
  // Back to where the current entry was read (in its first segment) and over its parts.
  if (!SingleSegment()) ChangeSegment(cursor_.Segment);
  Archive().Stream.SeekTo(cursor_.Position);
  ReadEntry(cursor_.Entry);
  const TFileEntry first = cursor_.Entry;
  {
    os::FlagScope skipping(cursor_.Skipping);
    for (;;) {
      Archive().Stream.Skip(cursor_.Entry.PartStoredSize);
      Operation().BytesProcessed += cursor_.Entry.PartStoredSize;
      ProgressStep();
      if (IsFinalPart(cursor_.Entry) || SingleSegment()) break;
      // A part that continues elsewhere ends its segment.
      if (!NextSegmentIfAtEnd()) ThrowBadCRC();
      cursor_.Entry.Segment = first.Segment;
      cursor_.Entry.EntryOffset = first.EntryOffset;
    }
  }
  ++Operation().FilesDone;
  NextSegmentIfAtEnd();
}

// ---- enumeration ------------------------------------------------------------------

void TCustomExtractor::Enumerate() {
  if (RefuseWhenBusy()) return;
  RunOperation(OperationKind::Enumerating, [&] {
    RequireOpenArchive();
    Operation().BytesToProcess = Operation().TotalToProcess;
    Operation().BytesProcessed = 0;
    if (!SingleSegment()) ChangeSegment(1);
    ReadCurrentHeader();
    ClearFileList();
    DisplayMessage(Messages().LoadingArchiveContnent, Messages().LoadingArchiveContnent);
    while (MoreEntries()) {
      cursor_.Segment = Archive().Header.SegmentNumber;
      cursor_.Position = Archive().Stream.Position();
      ReadEntry(cursor_.Entry);
      const TFileEntry entry = cursor_.Entry;
      if (Options().Contains(oMaintainFileDirectory)) AddToFileList(entry);
      SkipEntry();
      bool folder = (entry.Flags & efFolder) != 0;
      if (OnEnumeration && (!folder || Options().Contains(oShowEmptyFolders))) OnEnumeration(this, entry);
    }
  });
}

// ---- TExtractor ---------------------------------------------------------------------

TExtractor::TExtractor(TObject* owner) : TCustomExtractor(owner), cipher_(std::make_unique<TBlowFish>()) {
  cipher_->SetInputType(SourceByteArray);
  cipher_->SetCipherMode(ECBMode);
}

size_t TExtractor::BufferSize() const { return static_cast<size_t>(BlockCapacity(Archive().Header.BlockSize)); }

size_t TExtractor::UncompressBlock(const uint8_t* source, size_t sourceSize, uint8_t* dest, size_t capacity) {
  if (OnUncompressBlock) return TCustomExtractor::UncompressBlock(source, sourceSize, dest, capacity);
  size_t produced = 0;
  if (!InflateBlock(source, sourceSize, dest, capacity, produced))
    throw EArchiverUncompress(Messages().CouldNotUncompressBlock);
  return produced;
}

size_t TExtractor::DecryptBlock(uint8_t* block, size_t size) {
  if (OnDecryptBlock) return TCustomExtractor::DecryptBlock(block, size);
  // Enciphered groups of 8 bytes, then the count of padding bytes (0..7) in clear.
  if (size < 1 || (size - 1) % cipher_->BlockLength() != 0) ThrowBadCRC();
  size_t padding = block[size - 1];
  if (padding >= cipher_->BlockLength() || padding > size - 1) ThrowBadCRC();
  cipher_->SetKey(CryptKey().Key);  // scheduled again only when the key has changed
  cipher_->DecryptBuffer(block, size - 1);
  return size - 1 - padding;
}

}  // namespace archive
