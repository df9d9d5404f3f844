// The state of the archive reader (TArchiverRoot, TCustomExtractor), one value type per
// concern, so that each source file of the reader names the part it works on and a
// change to one concern touches one type: the archive being read, the operation in
// progress with its timing, the key, the block buffers, the entry being read and the
// folder an extraction holds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_stream.h"
#include "archive/block_batch.h"
#include "archive/extractor_types.h"
#include "archive/format.h"
#include "archive/segment_names.h"
#include "os/folder.h"
#include "os/sha256.h"

namespace archive {

// The archive being read: its stream and header, its file name with the segment parts,
// where it starts, the open and close sequence's flags, and what a solid archive or a
// close gives back.
struct ReaderArchive {
  ArchiveStream Stream;
  TArchiveHeader Header;
  std::string FileName;
  // Parts of FileName: drive, folder, base name without "-digits", extension with its dot.
  SegmentNameParts NameParts;
  int CurrentSegment = 1;
  // The archive start inside an ".EXE" file (from its trailer).
  int32_t StartOffset = 0;
  // The block size of the open archive, for which the block buffers are sized: that of
  // the first header read since Open (0 before it, and again for a solid archive's inner
  // archive, which has its own).
  int32_t BlockSize = 0;
  bool Open = false;
  bool Opening = false;
  bool Closing = false;
  bool Destroying = false;   // the component goes: no close events
  bool Solid = false;        // FileName names the temporary file of a solid archive
  std::string TempFileName;  // that temporary file
  // FileName and the options at Open, given back at Close.
  std::string SavedFileName;
  TOptions SavedOptions;
  // The seals of a split package whose first segment seals the second: Sealed, and the
  // digest that the file of each later segment must have, by number, taken from the
  // header before it once that segment was itself checked (or is the first). No later
  // segment of a sealed archive is read before its whole file matched its digest.
  bool Sealed = false;
  std::map<int, os::Sha256Digest> SegmentDigests;
  int LastSegmentChecked = 0;  // the highest segment found to match its digest

  int64_t SegmentEnd() const { return Stream.Start() + Header.SegmentSize; }
  bool AtSegmentEnd() const { return Stream.Position() >= SegmentEnd(); }
};

// The time an operation has run, without the time the engine waits in its own dialogs.
class OperationTiming {
 public:
  void Start();
  // The elapsed time counted anew (the totals of a newly opened archive).
  void ClearElapsed() { elapsedMs_ = 0; }
  double ElapsedMs() const;
  // Pauses nest; the clock runs again when the last one ends.
  void Pause();
  void Resume();

 private:
  double elapsedMs_ = 0;
  uint32_t runningSince_ = 0;
  int pauses_ = 0;
};

// Pauses the timing for a scope (the engine waiting in one of its own dialogs).
class TimingPause {
 public:
  explicit TimingPause(OperationTiming& timing) : timing_(timing) { timing_.Pause(); }
  ~TimingPause() { timing_.Resume(); }
  TimingPause(const TimingPause&) = delete;
  TimingPause& operator=(const TimingPause&) = delete;

 private:
  OperationTiming& timing_;
};

// The operation in progress (extract, verify, enumerate, the unpack of a solid archive):
// its nesting, kind and result, the cancel request, the answers "to all", the progress
// and the counts it is computed from, and its timing.
struct ReaderOperation {
  int Depth = 0;
  OperationKind Kind = OperationKind::None;
  TOperationResult Result = orNone;
  bool AbortRequested = false;
  bool ErrorYesToAll = false;
  bool OverwriteYesToAll = false;
  int Progress = 0;
  // Stored bytes (8 per block header included).
  double BytesToProcess = 0;
  double BytesProcessed = 0;
  double TotalToProcess = 0;  // decided by ComputeTotals
  int FilesDone = 0;
  // Progress of the solid unpack counts 0..50, the enumeration inside Open 50..100.
  bool Unpacking = false;
  OperationTiming Timing;
};

// The key of enciphered entries: asked for at the first enciphered block, forgotten when
// the operation ends (unless the header keeps it) and at Close.
struct ReaderKey {
  std::string Key;
  bool Known = false;
  void Forget() {
    Key.clear();
    Known = false;
  }
};

// The block buffers, sized for the open archive's blocks, and the blocks read ahead of
// their checksums (sized by their first use in an operation).
struct BlockBuffers {
  std::vector<uint8_t> In, Out;
  BlockBatch Batch;
  void Allocate(size_t size) {
    In.assign(size, 0);
    Out.assign(size, 0);
  }
  void Free() {
    std::vector<uint8_t>().swap(In);
    std::vector<uint8_t>().swap(Out);
    Batch.Release();
  }
};

// The entry being read: the current top-level entry and where it was read (so that
// skipping never trusts its stored offsets), whether its blocks are being copied or
// skipped (a segment change then reads its continuation entry), and the last segment the
// running extraction has checked before writing (0: none yet).
struct EntryCursor {
  TFileEntry Entry;
  int Segment = 1;
  int64_t Position = 0;
  bool Copying = false;
  bool Skipping = false;
  int CheckedSegment = 0;
};

// The folder of the last entry extracted, its name and the ExtractPath it was walked
// for, held from one entry to the next during one extraction.
struct HeldFolder {
  // Shared with the staged files that live in it until their commit.
  std::shared_ptr<const os::Folder> Folder;
  std::string Name, Root;
  void Release() {
    Folder.reset();
    Name.clear();
    Root.clear();
  }
};

}  // namespace archive
