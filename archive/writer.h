// The archive writer: builds a package byte for byte in the layout the extractor reads.
// The first file holds the stub image, an optional packaging block, the archive (or its
// first segment) and the 8-byte trailer; further segments are files of their own named
// after the first (DATOS.EXE, DATOS.001, ...).
//
// File data is streamed one block at a time: nothing is held in proportion to a file or
// to the package. Blocks are encoded by BlockEncoder, which holds no shared state; with
// Workers above 1 a ParallelEncoder runs several of them and hands the blocks back in order.
#pragma once
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/format.h"
#include "archive/pending_file.h"

namespace archive {

struct ArchiveOptions {
  // Header fields.
  int32_t Signature = kSignature;
  int32_t Version = kFormatVersion;
  int32_t ArchiveId = 0;
  // ArchiveId computed from what the archive holds (its header fields, every entry and
  // every block's length and checksum) in place of the one above: the same content gives
  // the same identifier, whoever builds it and with how many threads.
  bool DeriveArchiveId = false;
  int32_t BlockSize = kDefaultBlockSize;  // at least 1024
  uint8_t HeaderFlags = hfOwnArchive;     // last-segment and solid bits are added by the writer
  std::string Comment;
  // ApplicationData as the product's packages fill it.
  std::string ProgramCode;
  double ProgramVersion = 0;
  int32_t UpdateMarker = 0;
  uint16_t ProgramDate = 0;
  // UserData as the product's packages fill it.
  std::string PackageCode;
  std::string UserText = "QUOR";
  std::string TargetModule;
  TDateTime PackageDate = 0;
  int32_t UserValue = 120;

  // The first file's front: the stub image (copied from StubPath, or the Stub bytes) and
  // the packaging block, either may be empty. WriteTrailer ends the first file with the
  // trailer that locates the archive.
  std::string StubPath;
  std::vector<uint8_t> Stub;
  std::vector<uint8_t> PackagingBlock;
  bool WriteTrailer = true;

  // libdeflate's level (docs/DESIGN.md, "Archive engine", says why 12).
  int CompressionLevel = 12;
  // Every block compressed by zopfli too, the shorter stream kept (quorpack build --best).
  bool Zopfli = false;
  // Threads that encode blocks (read and written in order on the calling thread); 1 = none.
  int Workers = 1;
  // Non-empty: every file entry is enciphered with this key (10 to 65 characters).
  std::string Key;
  // Largest archive size of one segment, header included; 0 = one segment.
  int64_t SegmentSize = 0;
  // The format's offsets (EntryOffset, SegmentSize, the trailer's archive start) are signed
  // 32-bit: no segment and no archive start may pass this. Tests lower it.
  int64_t OffsetLimit = INT32_MAX;
  // Each segment's header seals the next segment with the SHA-256 of its whole file (in
  // the header's Reserved field), so that a signature over the first file covers them
  // all. Off: Reserved stays zero, as in packages made before the seals.
  bool SealSegments = true;
  // One entry holding a complete inner archive of the files.
  bool Solid = false;
  // Name of that entry.
  std::string SolidEntryName = "SOLIDO.ARC";
};

struct EntryOptions {
  std::string Name;  // stored path, backslash separators
  TDateTime FileDate = 0;
  int32_t Attributes = 0x20;  // archive
  uint8_t UserTag = 0;
};

// A source of file data read front to back.
class DataSource {
 public:
  virtual ~DataSource() = default;
  virtual int64_t Size() = 0;
  // Up to Count bytes; 0 at the end.
  virtual size_t Read(uint8_t* buffer, size_t count) = 0;
};

class ArchiveWriter {
 public:
  // Writes Path (an existing file is replaced when the package is complete) and its
  // segments beside it, each under a temporary name in that folder until Finish renames
  // them; the folder is created when it is missing. Throws Exception on bad options.
  ArchiveWriter(const std::string& path, const ArchiveOptions& options);
  // The temporary files of an unfinished package are deleted: nothing is left under the
  // package's name or its segments' names.
  ~ArchiveWriter();
  ArchiveWriter(const ArchiveWriter&) = delete;
  ArchiveWriter& operator=(const ArchiveWriter&) = delete;

  void AddFile(const EntryOptions& entry, const std::string& sourcePath);
  void AddData(const EntryOptions& entry, const std::vector<uint8_t>& data);
  // Next, when given, is the source of the next entry with data: its blocks are read and
  // encoded ahead while this entry ends. It must be added next (folders may come between).
  void AddSource(const EntryOptions& entry, DataSource& source, DataSource* next = nullptr);
  // A folder entry (the name gets its trailing backslash).
  void AddFolder(const EntryOptions& entry);
  // Completes headers and totals and writes the trailer. Returns the archive start S.
  int64_t Finish();

  // The segment files written so far (the first file first).
  std::vector<std::string> SegmentFiles() const;

 private:
  class PackageFileSet;
  class ArchiveLayout;
  ArchiveOptions options_;
  std::unique_ptr<PackageFileSet> files_;
  std::unique_ptr<PendingFile> inner_;          // the inner archive's file of a solid package
  std::unique_ptr<ArchiveLayout> innerLayout_;  // the inner archive
  std::unique_ptr<ArchiveLayout> layout_;       // the package's own archive (the outer one when solid)
};

}  // namespace archive
