// quorpack's view of a package: the engine's extractor, pointed at a package file with
// the start offset of its trailer, plus two walks the installer does not need: reading
// the file's own header alone, and verifying every block without writing anything.
// Both run on the engine's own reading code, so every failure carries the engine's text.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "archive/extractor.h"

class TPackageReader : public TExtractor {
 public:
  // Reads Path's trailer (a file that cannot be opened raises the system's text).
  explicit TPackageReader(const std::string& path);
  std::string ClassName() const override { return "TExtractor"; }

  // The archive offset of the trailer, 0 without one.
  int32_t ArchiveOffset() const { return archiveOffset_; }

  // The header of the file itself (segment 1 of a split package, the outer archive of a
  // solid one), read with the engine's checks; the archive stays closed.
  TArchiveHeader ReadFileHeader();

  // Reads, checks and inflates (deciphers) every block of every entry of the open archive,
  // following its segments, and writes nothing. The data of each entry must add up to its
  // Size. Progress, status texts, key and segment prompts as in ExtractAll.
  void VerifyAll();
  std::function<void(TObject* Sender, const TFileEntry& FileEntry)> OnFileVerified;

  // Creates Folder and the levels above it that are missing, as extraction does.
  void ForceFolder(const std::string& folder);

 private:
  // The blocks of the current entry and its continuation parts: the bytes they yield.
  int64_t VerifyBlocks();
  [[noreturn]] void ThrowDataMismatch(const TFileEntry& entry) const;

  int32_t archiveOffset_ = 0;
};
