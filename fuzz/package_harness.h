// What the targets that extract a whole package share: the package's files written into
// the scratch folder, the unattended extraction (Open, Enumerate, VerifyAll, ExtractAll,
// Close) and the promises checked after it; and the repair of block checksums that lets
// mutated data past the check into the decipher and inflate paths.
//
// The extraction runs as an unattended host runs it: no dialogs, files overwritten, the
// decryption key answered, errors skipping the file or ending the operation as asked;
// a failure of VerifyAll does not stop the rest. The destination of an entry is the
// host's to police: the engine follows the stored path (drive letters and ".." included),
// so the host refuses, through OnExtractFile, a target outside the extraction folder; the
// refused entry is skipped.
//
// Findings besides crashes: an exception that is not the program's own, a package file
// changed by reading it, a temporary file left behind, anything written into the scratch
// folder outside the extraction folder. File sizes are capped (scratch_folder.h).
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "archive/byte_io.h"
#include "archive/checksum.h"
#include "archive/cipher.h"
#include "archive/extractor.h"
#include "archive/format.h"
#include "archive/trailer.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/package_files.h"
#include "fuzz/scratch_folder.h"
#include "os/errors.h"
#include "os/path.h"

namespace fuzz {

inline constexpr const char* kExtractFolder = "extract";

// The stored name's separators are '\' to the engine, but '/' separates as well for the
// file system on both platforms.
inline bool EscapesFolder(const std::string& target, const std::string& folder) {
  if (target.compare(0, folder.size(), folder) != 0) return true;
  size_t start = folder.size();
  while (start <= target.size()) {
    size_t end = target.find_first_of("\\/", start);
    if (end == std::string::npos) end = target.size();
    if (target.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

// The checksum the engine computes for a stored block: of the deciphered bytes for an
// encrypted entry (groups of 8 bytes, then the count of padding bytes in clear).
inline bool PlainChecksum(const uint8_t* stored, size_t size, bool encrypted, uint32_t& check) {
  if (!encrypted) {
    check = archive::BlockChecksum(stored, size);
    return true;
  }
  if (size < 1 || (size - 1) % 8 != 0 || stored[size - 1] >= 8 || stored[size - 1] > size - 1) return false;
  std::vector<uint8_t> plain(stored, stored + size - 1);
  archive::TBlowFish cipher;
  cipher.SetKey(kFuzzKey);
  cipher.DecryptBuffer(plain.data(), plain.size());
  check = archive::BlockChecksum(plain.data(), plain.size() - stored[size - 1]);
  return true;
}

// Walks one file's archive (the first file's from its trailer's offset) as far as its
// layout holds together and rewrites every block checksum it meets.
inline void RepairChecksums(std::string& file, bool first) {
  auto* bytes = reinterpret_cast<uint8_t*>(file.data());
  const int64_t size = static_cast<int64_t>(file.size());
  int64_t start = 0;
  if (first && size >= 8 && archive::GetInt32(bytes + size - 8) == archive::kTrailerMagic)
    start = archive::GetInt32(bytes + size - 4);
  if (start < 0 || start + static_cast<int64_t>(archive::kHeaderFixedSize) > size) return;
  const int64_t end = std::min<int64_t>(size, start + archive::GetInt32(bytes + start + archive::kSegmentSizeAt));
  int64_t at = start + archive::kHeaderFixedSize + archive::GetInt32(bytes + start + archive::kCommentLengthAt);
  while (at >= start && at + static_cast<int64_t>(archive::kEntryFixedSize) <= end) {
    const int64_t nameLength = archive::GetInt32(bytes + at);
    if (nameLength < 0 || at + static_cast<int64_t>(archive::kEntryFixedSize) + nameLength > end) return;
    archive::TFileEntry entry;
    archive::ParseEntryFields(bytes + at + archive::kEntryNameAt + nameLength, entry);
    at += archive::kEntryFixedSize + nameLength;
    if (entry.PartStoredSize < 0) return;
    const int64_t dataEnd = std::min<int64_t>(end, at + entry.PartStoredSize);
    constexpr int64_t kBlockHeader = archive::kBlockHeaderSize;
    for (int64_t block = at; block + kBlockHeader <= dataEnd;) {
      const int64_t stored = archive::ParseBlockHeader(bytes + block).StoredLength();
      if (block + kBlockHeader + stored > dataEnd) break;
      uint32_t check = 0;
      if (PlainChecksum(bytes + block + kBlockHeader, static_cast<size_t>(stored), entry.Flags & archive::efEncrypted,
                        check))
        archive::PutUInt32(bytes + block + archive::kBlockCheckAt, check);
      block += kBlockHeader + stored;
    }
    at += entry.PartStoredSize;
  }
}

// The emptied scratch folder with the package's files in it, first file first
// (PAQUETE.EXE, PAQUETE.001, ...).
inline void WritePackageFiles(const std::vector<std::string>& files) {
  auto& scratch = ScratchFolder::Instance();
  scratch.Empty();
  for (size_t i = 0; i < files.size(); ++i) scratch.Write(PackageFileName(i), files[i]);
}

// The package whose first file is PAQUETE.EXE in the scratch folder, extracted into its
// extraction folder. A run that stops at the first failure checks every block before its
// first write, as the installer does: a failure dispatched before any file was reached
// must leave the extraction folder absent.
inline void ExtractPackage(bool continueOnError) {
  auto& scratch = ScratchFolder::Instance();
  const std::string firstFile = scratch.PathOf(PackageFileName(0));
  const std::string extractPath = scratch.PathOf(kExtractFolder);
  const std::string inside = os::AddBackslash(extractPath);
  archive::TExtractor extractor;
  extractor.SetFileName(firstFile);
  extractor.SetExtractPath(extractPath);
  extractor.SetRestoreAction(archive::raOverwrite);
  extractor.SetErrorAction(continueOnError ? archive::eaContinue : archive::eaAbort);
  extractor.SetVerifyBeforeWriting(!continueOnError);
  extractor.OnRequestCryptKey = [](archive::TObject*, std::string& key) { key = kFuzzKey; };
  bool extracting = false, failedBeforeAnyFile = false;
  extractor.OnExtractFile = [&](archive::TObject*, const archive::TFileEntry& entry, std::string& destPath,
                                bool& accept) {
    extracting = true;
    accept = !EscapesFolder(os::AddBackslash(destPath) + os::ExtractFileName(entry.Name), inside);
  };
  extractor.OnError = [&](archive::TObject*, const Exception&, const archive::TFileEntry&, archive::TErrorAction&) {
    if (!extracting) failedBeforeAnyFile = true;
  };
  try {
    extractor.SetStartOffset(archive::ReadArchiveOffset(firstFile));
    extractor.Open();
    extractor.Enumerate();
    try {
      extractor.VerifyAll();
    } catch (const Exception&) {
    }
    extractor.ExtractAll();
    extractor.Close();
  } catch (const Exception&) {
  }
  if (failedBeforeAnyFile) FUZZ_CHECK(!fs::exists(fs::path(scratch.Root()) / kExtractFolder));
}

// True when a name below FOLDER is one of the extraction's temporary names (~Quor-*.tmp),
// which a finished extraction never leaves, whatever failed.
inline bool HoldsExtractionTemporary(const fs::path& folder) {
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("~Quor-", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) return true;
  }
  return false;
}

// Reading never writes into the package (FILES, as written); the extractor, gone, left
// no temporary file, neither in the temporary folder nor beside an extracted file;
// nothing was written beside the extraction folder.
inline void CheckPackagePromises(const std::vector<std::string>& files) {
  auto& scratch = ScratchFolder::Instance();
  std::set<std::string> expected = {kExtractFolder, scratch.Temp().filename().string()};
  for (size_t i = 0; i < files.size(); ++i) {
    FUZZ_CHECK(scratch.Read(PackageFileName(i)) == files[i]);
    expected.insert(PackageFileName(i));
  }
  FUZZ_CHECK(ScratchFolder::Names(scratch.Temp()).empty());
  FUZZ_CHECK(!HoldsExtractionTemporary(scratch.Root() / kExtractFolder));
  for (const std::string& name : ScratchFolder::Names(scratch.Root())) FUZZ_CHECK(expected.count(name) == 1);
}

}  // namespace fuzz
