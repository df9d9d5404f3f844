// quorpack's view of a package: the engine's extractor, pointed at a package file with
// the start offset of its trailer, that can also read the file's own header alone (with
// the engine's own checks and texts) and create the destination folder as extraction does.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "archive/extractor.h"
#include "archive/trailer.h"

namespace quorpack {

class PackageReader : public archive::TExtractor {
 public:
  // Reads Path's trailer (a file that cannot be opened raises the system's text).
  explicit PackageReader(const std::string& path);
  std::string ClassName() const override { return "TExtractor"; }

  // The entry the running operation is at (announced by its status text).
  const archive::TFileEntry& CurrentEntry() const { return Cursor().Entry; }

  // The archive offset of the trailer, 0 without one.
  int32_t ArchiveOffset() const { return trailer_.ArchiveOffset; }
  // Where the trailer was found, and the certificate table of a signed package.
  const archive::TrailerLocation& Trailer() const { return trailer_; }

  // The header of the file itself (segment 1 of a split package, the outer archive of a
  // solid one), read with the engine's checks; the archive stays closed.
  archive::TArchiveHeader ReadFileHeader();

  // Creates Folder and the levels above it that are missing, as extraction does.
  void ForceFolder(const std::string& folder);
  // The same, holding the folder (links refused below ExtractPath, as extraction does).
  os::Folder HoldFolder(const std::string& folder);

 private:
  archive::TrailerLocation trailer_;
};

class JsonWriter;

// A failure of a package whose file ends before its archive does (a copy or a build cut
// short): the engine's text, and a second line that says so.
class EIncompletePackage : public Exception {
 public:
  EIncompletePackage(std::string message, std::string hint) : Exception(std::move(message)), Hint(std::move(hint)) {}
  std::string Hint;
};

// Runs Body, which reads Package; an Exception it ends in (not the silent abort) becomes
// EIncompletePackage when the file is shorter than the archive it holds.
void ExplainIncomplete(const std::string& package, const std::function<void()>& body);
// How many bytes Package lacks to hold the archive whose header it carries: the header
// is the one the trailer names, or without a trailer the first one after the start of the
// file; 0 when it is whole or no header is found.
int64_t MissingBytes(const std::string& package);

// What a signature over the first file says of the later segments of a split package:
// they are bound to it when its header seals the next segment (each header holds the
// SHA-256 of the next segment file), and so far checked up to LastChecked (0: none).
struct SegmentCoverage {
  bool Split = false;
  bool Sealed = false;
  int LastChecked = 0;
};
// The coverage that the header of a package's own file promises, nothing checked yet.
SegmentCoverage PromisedCoverage(const archive::TArchiveHeader& firstHeader);

// Whether a package is signed and where its certificate table lies: the text of info and
// test ("no", or "sí (tabla de certificados en OFFSET, SIZE bytes)" and, for a split
// package, what of its later segments the signature covers), and the JSON fields "signed"
// and "certificateTable" ({"offset", "size"} or null).
std::string SignatureText(const archive::TrailerLocation& trailer, const SegmentCoverage& segments = {});
void SignatureJson(JsonWriter& json, const archive::TrailerLocation& trailer);

}  // namespace quorpack
