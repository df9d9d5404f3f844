// The trailer's locator on a whole installer file: the program headers read for the
// security directory, the trailer at the end of a file without a certificate table, or
// just before a sound table that ends the file. The input is the file; it is located in
// memory and, as the installer does it, on disk, and both must agree and point inside the
// file. quorpack's measure of a package cut short reads
// the same bytes.
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "archive/byte_io.h"
#include "archive/format.h"
#include "archive/trailer.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/package_files.h"
#include "fuzz/scratch_folder.h"
#include "os/errors.h"
#include "tools/quorpack/package_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int64_t fileSize = static_cast<int64_t>(size);
  const archive::TrailerLocation memory =
      archive::LocateTrailer(fileSize, [&](int64_t offset, uint8_t* dest, size_t count) {
        if (offset < 0 || offset > fileSize || static_cast<int64_t>(count) > fileSize - offset) return false;
        std::memcpy(dest, data + offset, count);
        return true;
      });
  const archive::CertificateTable& table = memory.Certificates;
  if (table.Sound) {
    // One entry: its header, a DER sequence, zeros to the 8-byte grid; the file's end.
    FUZZ_CHECK(table.Present && table.Offset > 0 && table.Offset % 8 == 0 && table.Size > 8);
    FUZZ_CHECK(table.Offset + table.Size == fileSize);
    const int64_t length = archive::GetUInt32(data + table.Offset);
    FUZZ_CHECK(length > 8 && length <= table.Size && table.Size - length < 8);
    FUZZ_CHECK(archive::GetUInt16(data + table.Offset + 4) == 0x0200 &&
               archive::GetUInt16(data + table.Offset + 6) == 2);
    FUZZ_CHECK(data[table.Offset + 8] == 0x30);
    for (int64_t at = table.Offset + length; at < fileSize; ++at) FUZZ_CHECK(data[at] == 0);
  }
  if (memory.Found) {
    FUZZ_CHECK(memory.Position >= 0 && memory.Position + 8 <= fileSize);
    FUZZ_CHECK(archive::GetInt32(data + memory.Position) == archive::kTrailerMagic);
    FUZZ_CHECK(archive::GetInt32(data + memory.Position + 4) == memory.ArchiveOffset);
    if (!table.Present) {
      // A file without a table: the trailer ends it, and it makes no claim of a signature.
      FUZZ_CHECK(memory.Position + 8 == fileSize && !memory.Signed);
    } else {
      // A named table: only a sound one, the trailer just before it with zeros only
      // between them, and an archive whose SegmentSize ends at the trailer.
      FUZZ_CHECK(table.Sound && memory.Signed);
      const int64_t gap = table.Offset - (memory.Position + 8);
      FUZZ_CHECK(gap >= 0 && gap <= static_cast<int64_t>(archive::kMaxSignaturePadding));
      for (int64_t i = 0; i < gap; ++i) FUZZ_CHECK(data[memory.Position + 8 + i] == 0);
      const int64_t start = memory.ArchiveOffset;
      FUZZ_CHECK(start > 0 && start + static_cast<int64_t>(archive::kSegmentSizeAt) + 4 <= fileSize);
      FUZZ_CHECK(start + archive::GetInt32(data + start + archive::kSegmentSizeAt) == memory.Position);
    }
  } else {
    FUZZ_CHECK(memory.ArchiveOffset == 0 && !memory.Signed);
  }

  auto& scratch = fuzz::ScratchFolder::Instance();
  scratch.Empty();
  scratch.Write(fuzz::PackageFileName(0), std::string(reinterpret_cast<const char*>(data), size));
  try {
    const archive::TrailerLocation disk = archive::ReadTrailerLocation(scratch.PathOf(fuzz::PackageFileName(0)));
    FUZZ_CHECK(disk.Found == memory.Found && disk.Position == memory.Position &&
               disk.ArchiveOffset == memory.ArchiveOffset && disk.Signed == memory.Signed);
    FUZZ_CHECK(disk.Certificates.Present == memory.Certificates.Present &&
               disk.Certificates.Sound == memory.Certificates.Sound &&
               disk.Certificates.Offset == memory.Certificates.Offset &&
               disk.Certificates.Size == memory.Certificates.Size);
  } catch (const Exception&) {
    FUZZ_CHECK(false);  // the file was just written: only a broken system fails here
  }
  // How much a cut-off package lacks, from the header the trailer names or the first one
  // after the stub: never negative, never past what a 32-bit archive size allows.
  const int64_t missing = quorpack::MissingBytes(scratch.PathOf(fuzz::PackageFileName(0)));
  FUZZ_CHECK(missing >= 0 && missing <= int64_t{INT32_MAX} * 2 + 8);
  return 0;
}
