// The trailer's locator on a whole installer file: the program headers read for the
// security directory, the trailer at the end or before the certificate table. The input
// is the file; it is located in memory and, as the installer does it, on disk, and both
// must agree and point inside the file. quorpack's measure of a package cut short reads
// the same bytes.
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "archive/byte_io.h"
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
  if (memory.Certificates.Present) {
    FUZZ_CHECK(memory.Certificates.Offset >= 0 && memory.Certificates.Size >= 8);
    FUZZ_CHECK(memory.Certificates.Offset + memory.Certificates.Size <= fileSize);
  }
  if (memory.Found) {
    FUZZ_CHECK(memory.Position >= 0 && memory.Position + 8 <= fileSize);
    FUZZ_CHECK(archive::GetInt32(data + memory.Position) == archive::kTrailerMagic);
    FUZZ_CHECK(archive::GetInt32(data + memory.Position + 4) == memory.ArchiveOffset);
    // At the end, or before the table with zeros only between them.
    if (memory.Position + 8 != fileSize) {
      FUZZ_CHECK(memory.Certificates.Present);
      const int64_t gap = memory.Certificates.Offset - (memory.Position + 8);
      FUZZ_CHECK(gap >= 0 && gap <= static_cast<int64_t>(archive::kMaxSignaturePadding));
      for (int64_t i = 0; i < gap; ++i) FUZZ_CHECK(data[memory.Position + 8 + i] == 0);
    }
  } else {
    FUZZ_CHECK(memory.ArchiveOffset == 0);
  }

  auto& scratch = fuzz::ScratchFolder::Instance();
  scratch.Empty();
  scratch.Write(fuzz::PackageFileName(0), std::string(reinterpret_cast<const char*>(data), size));
  try {
    const archive::TrailerLocation disk = archive::ReadTrailerLocation(scratch.PathOf(fuzz::PackageFileName(0)));
    FUZZ_CHECK(disk.Found == memory.Found && disk.Position == memory.Position &&
               disk.ArchiveOffset == memory.ArchiveOffset);
    FUZZ_CHECK(disk.Certificates.Present == memory.Certificates.Present &&
               disk.Certificates.Offset == memory.Certificates.Offset &&
               disk.Certificates.Size == memory.Certificates.Size);
  } catch (const Exception&) {
    FUZZ_CHECK(false);  // the file was just written: only a broken system fails here
  }
  // How much a cut-off package lacks, from the header the trailer names or the first one
  // after the stub: never negative, never past what a 32-bit archive size allows.
  const int64_t missing = MissingBytes(scratch.PathOf(fuzz::PackageFileName(0)));
  FUZZ_CHECK(missing >= 0 && missing <= int64_t{INT32_MAX} * 2 + 8);
  return 0;
}
