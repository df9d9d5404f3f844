#include "archive/writer.h"

#include <algorithm>
#include <climits>

#include "archive/byte_io.h"
#include "archive/cipher.h"
#include "archive/messages.h"
#include "archive/parallel_encoder.h"
#include "archive/segment_names.h"
#include "archive/trailer.h"
#include "os/file.h"
#include "os/fs.h"
#include "os/path.h"
#include "os/sha256.h"
#include "os/system.h"
#include "os/text.h"

namespace archive {

namespace {

constexpr size_t kMinWriterBlockSize = 1024;
constexpr size_t kMinKeyLength = 10;

class FileSource : public DataSource {
 public:
  explicit FileSource(const std::string& path) {
    if (!file_.Open(path, os::Access::Read, os::Share::DenyWrite, os::Disposition::OpenExisting))
      os::RaiseLastOsError(path);
  }
  int64_t Size() override { return file_.Size(); }
  size_t Read(uint8_t* buffer, size_t count) override { return file_.Read(buffer, count); }

 private:
  os::File file_;
};

class MemorySource : public DataSource {
 public:
  explicit MemorySource(const std::vector<uint8_t>& data) : data_(data) {}
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }
  size_t Read(uint8_t* buffer, size_t count) override {
    size_t n = std::min(count, data_.size() - position_);
    std::copy(data_.begin() + static_cast<ptrdiff_t>(position_), data_.begin() + static_cast<ptrdiff_t>(position_ + n),
              buffer);
    position_ += n;
    return n;
  }

 private:
  const std::vector<uint8_t>& data_;
  size_t position_ = 0;
};

void ValidateOptions(const ArchiveOptions& options) {
  if (options.BlockSize < static_cast<int32_t>(kMinWriterBlockSize) || options.BlockSize > kMaxBlockSize)
    throw Exception("BlockSize fuera de rango");
  if (!options.Key.empty() && options.Key.size() < kMinKeyLength)
    throw Exception(FormatText(TMessages().KeyTooShort, {static_cast<int64_t>(kMinKeyLength)}));
  if (options.Key.size() > TBlowFish::kMaxKeyLength)
    throw Exception(FormatText(Es("La clave es muy larga. Debe contener como máximo %d caracteres."),
                               {static_cast<int64_t>(TBlowFish::kMaxKeyLength)}));
  if (options.SegmentSize < 0 || options.SegmentSize > INT32_MAX) throw Exception("SegmentSize fuera de rango");
  if (options.OffsetLimit <= 0 || options.OffsetLimit > INT32_MAX) throw Exception("OffsetLimit fuera de rango");
}

// A path's file name, a slash separating folders as a backslash does.
std::string NameInFolder(const std::string& path) {
  std::string program = path;
  std::replace(program.begin(), program.end(), '/', '\\');
  return os::ExtractFileName(program);
}

}  // namespace

// The files of a package, written under temporary names in the package's folder (held,
// and created when missing) and renamed over their names only once all are complete.
class ArchiveWriter::PackageFileSet {
 public:
  explicit PackageFileSet(const std::string& path) {
    std::string folder = path;
    std::replace(folder.begin(), folder.end(), '/', '\\');
    folder = os::ExtractFilePath(folder);
    if (!folder_.OpenPath(folder.empty() ? "." : folder, os::Links::Follow)) os::RaiseLastOsError(path);
    // A folder in the package's place would only be found when the files are renamed.
    if (folder_.Kind(NameInFolder(path)) == os::EntryKind::Folder) {
      os::SetLastError(os::kErrorAccessDenied);
      os::RaiseLastOsError(path);
    }
  }

  // A new temporary file for the file Path (the package or one of its segments); its
  // errors name Path.
  os::File& Create(const std::string& path) {
    auto pending = std::make_unique<PendingFile>(folder_);
    if (!pending->Create(path)) os::RaiseLastOsError(path);
    files_.push_back({NameInFolder(path), std::move(pending)});
    return files_.back().File->File();
  }
  // The Index-th file again, after it was closed.
  os::File& Reopen(size_t index) {
    files_[index].File->Reopen();
    return files_[index].File->File();
  }
  // Every file renamed over its name, the segments first and the package last, so that
  // the package names a complete set once it is there.
  void Commit() {
    for (size_t i = files_.size(); i-- > 0;) {
      Staged& staged = files_[i];
      if (!staged.File->RenameOver(staged.Name)) os::RaiseLastOsError(folder_.Path() + staged.Name);
    }
  }
  const os::Folder& Folder() const { return folder_; }

 private:
  struct Staged {
    std::string Name;
    std::unique_ptr<PendingFile> File;
  };
  os::Folder folder_;
  std::vector<Staged> files_;  // deleted unless renamed
};

// One archive laid out over one or more segment files.
class ArchiveWriter::ArchiveLayout {
 public:
  // First is the open first file (Path's); Files creates the further segments (none
  // when null: an archive of one segment).
  ArchiveLayout(const std::string& path, os::File& first, PackageFileSet* files, const ArchiveOptions& options,
                uint8_t extraFlags)
      : options_(options),
        files_(files),
        names_(SplitSegmentName(path)),
        encoder_(options.BlockSize, {options.CompressionLevel, options.Zopfli}, options.Key, options.Workers) {
    header_.Signature = options.Signature;
    header_.Version = options.Version;
    header_.ArchiveId = options.ArchiveId;
    header_.BlockSize = options.BlockSize;
    header_.HeaderFlags = static_cast<uint8_t>((options.HeaderFlags | extraFlags) & ~hfLastSegment);
    header_.Comment = options.Comment;
    header_.SetProgramCode(options.ProgramCode);
    header_.SetProgramVersion(options.ProgramVersion);
    header_.SetUpdateMarker(options.UpdateMarker);
    header_.SetProgramDate(options.ProgramDate);
    header_.SetPackageCode(options.PackageCode);
    header_.SetUserText(options.UserText);
    header_.SetTargetModule(options.TargetModule);
    header_.SetPackageDate(options.PackageDate);
    header_.SetUserValue(options.UserValue);

    file_ = &first;
    WriteFront();
    StartSegment(path);
  }

  void AddEntry(const EntryOptions& options, DataSource* source, bool folder, DataSource* next = nullptr) {
    TFileEntry entry;
    entry.Name = options.Name;
    entry.FileDate = options.FileDate;
    entry.Attributes = options.Attributes;
    entry.UserTag = options.UserTag;
    entry.Flags = efOwnEntry;
    if (folder)
      entry.Flags |= efFolder;
    else if (!options_.Key.empty())
      entry.Flags |= efEncrypted;
    int64_t size = source ? source->Size() : 0;
    if (size > INT32_MAX) throw Exception(Es("Archivo demasiado grande: ") + entry.Name);
    entry.Size = static_cast<int32_t>(size);
    encoder_.Begin(source, next);

    bool haveBlock = NextBlock(source);
    Reserve(entry.DiskSize() + (haveBlock ? block_.size() : 0));
    std::vector<Part> parts;
    StartPart(entry, parts);
    ++totalFiles_;
    totalSize_ += static_cast<double>(size);

    int64_t written = 0, fileStored = 0;
    while (haveBlock) {
      if (!Fits(block_.size())) {
        // The file continues in the next segment with a continuation entry.
        NewSegment();
        entry.FileOffset = static_cast<int32_t>(written);
        Reserve(entry.DiskSize() + block_.size());
        StartPart(entry, parts);
      }
      Write(block_.data(), block_.size());
      Mix(block_.data(), kBlockHeaderSize);  // the block's length and checksum
      Part& part = parts.back();
      part.Entry.PartSize += static_cast<int32_t>(chunkSize_);
      part.Entry.PartStoredSize += static_cast<int32_t>(block_.size());
      CurrentSegment().Size += static_cast<double>(chunkSize_);
      CurrentSegment().Stored += static_cast<double>(block_.size());
      written += static_cast<int64_t>(chunkSize_);
      fileStored += static_cast<int64_t>(block_.size());
      haveBlock = NextBlock(source);
    }
    if (written != size) throw Exception(Es("El archivo cambió mientras se leía: ") + entry.Name);
    if (fileStored > INT32_MAX) throw Exception(Es("Archivo demasiado grande: ") + entry.Name);
    totalStored_ += static_cast<double>(fileStored);
    parts.back().Entry.Flags |= efLastPart;
    for (Part& part : parts) {
      part.Entry.StoredSize = static_cast<int32_t>(fileStored);
      patches_.push_back({part.Segment, part.Position, SerializeEntry(part.Entry)});
      Mix(patches_.back().Bytes.data(), patches_.back().Bytes.size());
    }
  }

  // The headers are completed back to front: each segment's header seals the next
  // segment with the digest of its whole file, once that file is complete, so that the
  // first file, which a signature covers, binds every later one.
  int64_t Finish() {
    EndSegment(true);
    if (options_.DeriveArchiveId) header_.ArchiveId = DerivedArchiveId();
    std::optional<os::Sha256Digest> next;
    for (size_t i = segments_.size(); i-- > 0;) {
      os::File& file = i + 1 == segments_.size() ? *file_ : files_->Reopen(i);
      TArchiveHeader header = header_;
      if (next) header.SetNextSegmentDigest(*next);
      header.SegmentNumber = static_cast<uint16_t>(i + 1);
      header.SegmentSize = static_cast<int32_t>(segments_[i].End - segments_[i].Start);
      if (i + 1 == segments_.size()) header.HeaderFlags |= hfLastSegment;
      header.Totals = TTotals::Make(totalFiles_, totalSize_, totalStored_);
      header.SegmentTotals = TTotals::Make(segments_[i].Files, segments_[i].Size, segments_[i].Stored);
      std::vector<uint8_t> bytes = SerializeHeader(header);
      file.Seek(segments_[i].Start, os::Whence::Begin);
      file.Write(bytes.data(), bytes.size());
      for (const EntryPatch& patch : patches_) {
        if (patch.Segment != i) continue;
        file.Seek(patch.Position, os::Whence::Begin);
        file.Write(patch.Bytes.data(), patch.Bytes.size());
      }
      if (i > 0 && options_.SealSegments) next = DigestOf(file);
      file.Close();
    }
    return segments_.front().Start;
  }

  std::vector<std::string> Files() const {
    std::vector<std::string> files;
    for (const SegmentRecord& s : segments_) files.push_back(s.Path);
    return files;
  }

 private:
  struct SegmentRecord {
    std::string Path;
    int64_t Start = 0;  // the archive start in the file
    int64_t End = 0;
    int32_t Files = 0;
    double Size = 0, Stored = 0;
  };
  struct Part {
    size_t Segment;
    int64_t Position;
    TFileEntry Entry;
  };
  struct EntryPatch {
    size_t Segment;
    int64_t Position;
    std::vector<uint8_t> Bytes;
  };

  SegmentRecord& CurrentSegment() { return segments_.back(); }

  // The SHA-256 of the whole of File, read back from its start.
  static os::Sha256Digest DigestOf(os::File& file) {
    os::Sha256 hasher;
    std::vector<uint8_t> buffer(1 << 16);
    file.Seek(0, os::Whence::Begin);
    for (size_t n; (n = file.Read(buffer.data(), buffer.size())) > 0;) hasher.Update(buffer.data(), n);
    return hasher.Finish();
  }

  // FNV-1a over what identifies the content (64 bits, folded into a positive int32).
  void Mix(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) contentHash_ = (contentHash_ ^ data[i]) * 0x100000001B3ull;
  }
  int32_t DerivedArchiveId() {
    TArchiveHeader header = header_;
    header.ArchiveId = 0;
    header.Totals = TTotals::Make(totalFiles_, totalSize_, totalStored_);
    const std::vector<uint8_t> bytes = SerializeHeader(header);
    Mix(bytes.data(), bytes.size());
    uint8_t segments[4];
    PutUInt32(segments, static_cast<uint32_t>(segments_.size()));
    Mix(segments, sizeof segments);
    const uint32_t id = static_cast<uint32_t>(contentHash_ ^ (contentHash_ >> 32)) & 0x7FFFFFFF;
    return id ? static_cast<int32_t>(id) : 1;
  }

  void Write(const void* data, size_t size) {
    file_->Write(data, size);
    position_ += static_cast<int64_t>(size);
  }

  void WriteFront() {
    std::optional<FileSource> stub;
    int64_t front = static_cast<int64_t>(options_.Stub.size() + options_.PackagingBlock.size());
    if (!options_.StubPath.empty()) front += stub.emplace(options_.StubPath).Size();
    // The trailer locates the archive with a 32-bit offset.
    if (front > options_.OffsetLimit)
      throw Exception(Es("El programa de instalación y lo que le sigue superan los ") +
                      std::to_string(options_.OffsetLimit) + Es(" bytes en que debe empezar el archivo"));
    if (stub) {
      std::vector<uint8_t> buffer(1 << 16);
      for (size_t n; (n = stub->Read(buffer.data(), buffer.size())) > 0;) Write(buffer.data(), n);
    }
    if (!options_.Stub.empty()) Write(options_.Stub.data(), options_.Stub.size());
    if (!options_.PackagingBlock.empty()) Write(options_.PackagingBlock.data(), options_.PackagingBlock.size());
  }

  void StartSegment(const std::string& path) {
    SegmentRecord s;
    s.Path = path;
    s.Start = position_;
    segments_.push_back(s);
    // The header is written in full at the end; its place is kept now.
    std::vector<uint8_t> placeholder(header_.Size(), 0);
    Write(placeholder.data(), placeholder.size());
  }

  void EndSegment(bool last) {
    CurrentSegment().End = position_;
    if (segments_.size() == 1 && options_.WriteTrailer) {
      uint8_t trailer[8];
      PutInt32(trailer, kTrailerMagic);
      PutInt32(trailer + 4, static_cast<int32_t>(CurrentSegment().Start));
      Write(trailer, sizeof trailer);
    }
    if (!last) file_->Close();
  }

  void NewSegment() {
    // A package that is not split must stay within the offsets of its one segment.
    if (options_.SegmentSize == 0)
      throw Exception(Es("El archivo supera los ") + std::to_string(options_.OffsetLimit) +
                      Es(" bytes que admiten los desplazamientos de un segmento: divida el paquete en segmentos"));
    EndSegment(false);
    std::string path = SegmentName(names_, static_cast<int>(segments_.size()) + 1);
    file_ = &files_->Create(path);
    position_ = 0;
    StartSegment(path);
  }

  bool Fits(size_t size) const {
    const int64_t limit =
        options_.SegmentSize == 0 ? options_.OffsetLimit : std::min(options_.SegmentSize, options_.OffsetLimit);
    return position_ - segments_.back().Start + static_cast<int64_t>(size) <= limit;
  }

  // Room for an entry with its first block, in this segment or in a new one.
  void Reserve(size_t size) {
    if (Fits(size)) return;
    if (position_ - CurrentSegment().Start > static_cast<int64_t>(header_.Size())) NewSegment();
    if (!Fits(size)) throw Exception(Es("El tamaño de segmento es demasiado pequeño"));
  }

  void StartPart(TFileEntry& entry, std::vector<Part>& parts) {
    if (parts.empty()) {
      entry.Segment = static_cast<int16_t>(segments_.size());
      entry.EntryOffset = static_cast<int32_t>(position_ - CurrentSegment().Start);
    }
    entry.PartSize = 0;
    entry.PartStoredSize = 0;
    parts.push_back({segments_.size() - 1, position_, entry});
    std::vector<uint8_t> bytes = SerializeEntry(entry);
    Write(bytes.data(), bytes.size());
    ++CurrentSegment().Files;
  }

  bool NextBlock(DataSource*) { return encoder_.Next(block_, chunkSize_); }

  ArchiveOptions options_;
  PackageFileSet* files_;
  SegmentNameParts names_;
  ParallelEncoder encoder_;
  TArchiveHeader header_;
  os::File* file_ = nullptr;  // the segment being written
  int64_t position_ = 0;
  std::vector<SegmentRecord> segments_;
  std::vector<EntryPatch> patches_;
  std::vector<uint8_t> block_;
  size_t chunkSize_ = 0;
  int32_t totalFiles_ = 0;
  double totalSize_ = 0, totalStored_ = 0;
  uint64_t contentHash_ = 0xCBF29CE484222325ull;
};

ArchiveWriter::ArchiveWriter(const std::string& path, const ArchiveOptions& options) : options_(options) {
  ValidateOptions(options);
  files_ = std::make_unique<PackageFileSet>(path);
  if (!options.Solid) {
    layout_ = std::make_unique<ArchiveLayout>(path, files_->Create(path), files_.get(), options, 0);
    return;
  }
  // The files go into an inner archive in a temporary file of our own beside the package;
  // the package holds it as its one entry.
  ArchiveOptions inner = options;
  inner.StubPath.clear();
  inner.Stub.clear();
  inner.PackagingBlock.clear();
  inner.WriteTrailer = false;
  inner.SegmentSize = 0;
  inner_ = std::make_unique<PendingFile>(files_->Folder());
  if (!inner_->Create(path)) os::RaiseLastOsError(path);
  innerLayout_ =
      std::make_unique<ArchiveLayout>(files_->Folder().Path() + inner_->Name(), inner_->File(), nullptr, inner, 0);
  ArchiveOptions outer = options;
  outer.Key.clear();  // the inner archive's entries carry the cipher
  layout_ = std::make_unique<ArchiveLayout>(path, files_->Create(path), files_.get(), outer, hfSolid);
}

// The layouts go first; the temporary files of an unfinished package are deleted with
// their owners.
ArchiveWriter::~ArchiveWriter() = default;

void ArchiveWriter::AddSource(const EntryOptions& entry, DataSource& source, DataSource* next) {
  (innerLayout_ ? innerLayout_ : layout_)->AddEntry(entry, &source, false, next);
}

void ArchiveWriter::AddFile(const EntryOptions& entry, const std::string& sourcePath) {
  FileSource source(sourcePath);
  AddSource(entry, source);
}

void ArchiveWriter::AddData(const EntryOptions& entry, const std::vector<uint8_t>& data) {
  MemorySource source(data);
  AddSource(entry, source);
}

void ArchiveWriter::AddFolder(const EntryOptions& entry) {
  EntryOptions folder = entry;
  if (folder.Name.empty() || folder.Name.back() != '\\') folder.Name += '\\';
  (innerLayout_ ? innerLayout_ : layout_)->AddEntry(folder, nullptr, true);
}

int64_t ArchiveWriter::Finish() {
  if (innerLayout_) {
    innerLayout_->Finish();
    EntryOptions entry;
    entry.Name = options_.SolidEntryName;
    entry.FileDate = options_.PackageDate;
    {
      FileSource source(files_->Folder().Path() + inner_->Name());
      layout_->AddEntry(entry, &source, false);
    }
    innerLayout_.reset();
    inner_.reset();  // a temporary file: the package no longer needs it
  }
  int64_t start = layout_->Finish();
  files_->Commit();
  return start;
}

std::vector<std::string> ArchiveWriter::SegmentFiles() const { return layout_->Files(); }

}  // namespace archive
