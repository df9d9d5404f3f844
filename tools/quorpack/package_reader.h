// quorpack's view of a package: the engine's extractor, pointed at a package file with
// the start offset of its trailer, that can also read the file's own header alone (with
// the engine's own checks and texts) and create the destination folder as extraction does.
#pragma once
#include <cstdint>
#include <string>

#include "archive/extractor.h"

class TPackageReader : public TExtractor {
 public:
  // Reads Path's trailer (a file that cannot be opened raises the system's text).
  explicit TPackageReader(const std::string& path);
  std::string ClassName() const override { return "TExtractor"; }

  // The entry the running operation is at (announced by its status text).
  const TFileEntry& CurrentEntry() const { return currentEntry_; }

  // The archive offset of the trailer, 0 without one.
  int32_t ArchiveOffset() const { return archiveOffset_; }

  // The header of the file itself (segment 1 of a split package, the outer archive of a
  // solid one), read with the engine's checks; the archive stays closed.
  TArchiveHeader ReadFileHeader();

  // Creates Folder and the levels above it that are missing, as extraction does.
  void ForceFolder(const std::string& folder);

 private:
  int32_t archiveOffset_ = 0;
};
