/*
 * Wraps the engine's extractor so it reads a package from the offset its trailer gives. It also
 * adds the package diagnostics quorpack reports: signature coverage as text and JSON, and how many
 * bytes a cut-short file lacks. MissingBytes finds the archive header, either at the trailer's
 * offset or by scanning the first 64 MiB for the signature bytes. It then compares the archive
 * size that header declares with where the file lets the archive end. ExplainIncomplete uses that
 * number to turn a read failure into EIncompletePackage.
 */
#include "tools/quorpack/package_reader.h"

#include <algorithm>
#include <vector>

#include "archive/byte_io.h"
#include "archive/format.h"
#include "os/file.h"
#include "os/path.h"
#include "os/text.h"
#include "tools/quorpack/commands.h"
#include "tools/quorpack/json.h"

namespace quorpack {

namespace {

// A header is looked for this far into a file without a trailer: past any stub.
constexpr int64_t kHeaderSearchLimit = 64 << 20;

// The archive's size from the header at Start; 0 when no header of this format is there.
int64_t ArchiveSizeAt(os::File& file, int64_t start, int64_t fileSize) {
  using archive::kSegmentSizeAt, archive::kSignatureAt, archive::kVersionAt;
  // The fields from Signature through the 4-byte SegmentSize are read at once; offsets into this
  // buffer are relative to kSignatureAt.
  uint8_t fields[kSegmentSizeAt + 4 - kSignatureAt];  // Signature up to SegmentSize
  // A header that would run past the end of the file counts as no header.
  if (start < 0 || start + static_cast<int64_t>(kSegmentSizeAt + 4) > fileSize) return 0;
  file.Seek(start + static_cast<int64_t>(kSignatureAt), os::Whence::Begin);
  file.ReadExact(fields, sizeof fields);
  if (archive::GetInt32(fields) != archive::kSignature ||
      archive::GetInt32(fields + (kVersionAt - kSignatureAt)) != archive::kFormatVersion)
    return 0;
  // A negative declared size is clamped to 0, which callers treat the same as no header.
  return std::max<int64_t>(0, archive::GetInt32(fields + (kSegmentSizeAt - kSignatureAt)));
}

// The first archive header of a file without a trailer: its start, or -1.
int64_t FindHeader(os::File& file, int64_t fileSize) {
  const uint8_t mark[8] = {0x38, 0x12, 0, 0, 1, 0, 0, 0};  // Signature 4664, Version 1
  std::vector<uint8_t> buffer(1 << 16);
  const int64_t end = std::min(fileSize, kHeaderSearchLimit);
  // Each step is the buffer size minus the mark's 8 bytes, so windows overlap and a mark split
  // across two reads is still found.
  for (int64_t at = 0; at < end; at += static_cast<int64_t>(buffer.size() - sizeof mark)) {
    file.Seek(at, os::Whence::Begin);
    const size_t n = file.Read(buffer.data(), static_cast<size_t>(std::min<int64_t>(buffer.size(), end - at)));
    const auto found = std::search(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(n), mark, mark + 8);
    if (found != buffer.begin() + static_cast<ptrdiff_t>(n))
      return at + (found - buffer.begin()) - static_cast<int64_t>(archive::kSignatureAt);
    // A short read means the end of the file or the search limit has been reached.
    if (n < buffer.size()) break;
  }
  return -1;
}

}  // namespace

PackageReader::PackageReader(const std::string& path) {
  trailer_ = archive::ReadTrailerLocation(path);
  SetStartOffset(trailer_.ArchiveOffset);
  SetFileName(path);
}

archive::TArchiveHeader PackageReader::ReadFileHeader() {
  // The stream is opened only to copy the header and is closed before returning, so no stream
  // stays open.
  OpenArchiveStream();
  archive::TArchiveHeader header = Header();
  CloseStream();
  return header;
}

void PackageReader::ForceFolder(const std::string& folder) { ForceFolders(os::AddBackslash(folder)); }

os::Folder PackageReader::HoldFolder(const std::string& folder) { return ForceFolders(os::AddBackslash(folder)); }

SegmentCoverage PromisedCoverage(const archive::TArchiveHeader& firstHeader) {
  SegmentCoverage coverage;
  // A package is split only when its file is segment 1 and is not flagged as the last segment; it
  // is sealed only when that header also carries the next segment's digest.
  coverage.Split = firstHeader.SegmentNumber == 1 && !(firstHeader.HeaderFlags & archive::hfLastSegment);
  coverage.Sealed = coverage.Split && firstHeader.HasNextSegmentDigest();
  return coverage;
}

std::string SignatureText(const archive::TrailerLocation& trailer, const SegmentCoverage& segments) {
  if (!trailer.Signed) return "no";
  std::string text = Es("sí (tabla de certificados en ") + std::to_string(trailer.Certificates.Offset) + ", " +
                     std::to_string(trailer.Certificates.Size) + " bytes)";
  if (!segments.Split) return text;
  if (!segments.Sealed) return text + Es(", solo el primer archivo: los segmentos siguientes no están cubiertos");
  // LastChecked of 2 or more means later segments were actually verified; otherwise the text
  // states only what the seal promises.
  if (segments.LastChecked >= 2)
    return text + Es(", y los segmentos 2 a ") + std::to_string(segments.LastChecked) +
           Es(", comprobados con el resumen SHA-256 que el anterior guarda de cada uno");
  return text + Es("; los segmentos siguientes quedan ligados por su resumen SHA-256, que se comprueba al leerlos");
}

void SignatureJson(JsonWriter& json, const archive::TrailerLocation& trailer) {
  // "certificateTable" is written in every case; its value is null for an unsigned package.
  json.Key("signed").Bool(trailer.Signed).Key("certificateTable");
  if (!trailer.Signed) {
    json.Null();
    return;
  }
  json.BeginObject()
      .Key("offset")
      .Number(trailer.Certificates.Offset)
      .Key("size")
      .Number(trailer.Certificates.Size)
      .EndObject();
}

int64_t MissingBytes(const std::string& package) {
  try {
    const archive::TrailerLocation trailer = archive::ReadTrailerLocation(package);
    os::File file;
    if (!file.Open(package, os::Access::Read, os::Share::ReadWrite, os::Disposition::OpenExisting)) return 0;
    const int64_t size = file.Size();
    // The archive ends where the trailer is; without one, the file ends with a trailer.
    const int64_t start = trailer.Found ? trailer.ArchiveOffset : FindHeader(file, size);
    const int64_t available = trailer.Found ? trailer.Position : size - static_cast<int64_t>(archive::kTrailerSize);
    const int64_t archiveSize = ArchiveSizeAt(file, start, size);
    // Example: a start of 100 and a declared size of 5000 against 3000 available bytes gives 2100
    // missing; an archive that fits gives 0.
    return archiveSize > 0 ? std::max<int64_t>(0, start + archiveSize - available) : 0;
  } catch (const Exception&) {
    return 0;  // nothing more to say than the failure itself
  }
}

void ExplainIncomplete(const std::string& package, const std::function<void()>& body) {
  try {
    body();
  } catch (const EAbort&) {
    // The silent abort passes through unchanged, so a user interruption never gains an
    // incomplete-package message.
    throw;
  } catch (const Exception& e) {
    const int64_t missing = MissingBytes(package);
    // A whole file rethrows the original failure untouched.
    if (missing == 0) throw;
    throw EIncompletePackage(e.Message, Es("El archivo termina antes que su paquete: le faltan ") +
                                            Counted(missing, "byte", "bytes") +
                                            Es(" (una copia o una construcción interrumpida)"));
  }
}

}  // namespace quorpack
