// A solid package whose inner archive is the fuzzer's own. The input's first byte chooses
// the outer package (below); the rest is the inner archive, which the project's writer
// stores as the package's one entry, as a solid package holds it. Open unpacks it into a
// temporary file; Enumerate, VerifyAll and ExtractAll then read the inner archive's
// header, entries and blocks, and Close removes the temporary file (package_harness.h).
// Mutating a whole solid package seldom gets a changed inner archive past the outer
// entry's deflate stream and checksums; this target starts behind them.
//
// First byte: bits 0-1 the outer BlockSize (1024, 4096, 65536, 131072), bit 2 the outer
// archive split into segment files of one block each, bit 3 the error action (set: skip
// the file; clear: end the operation).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/format.h"
#include "archive/writer.h"
#include "fuzz/package_files.h"
#include "fuzz/package_harness.h"
#include "fuzz/scratch_folder.h"

namespace {

constexpr int32_t kOuterBlockSizes[] = {1024, 4096, 65536, 131072};

// The outer package's files, as the writer wrote them into the emptied scratch folder.
std::vector<std::string> WriteSolidPackage(uint8_t choice, const std::vector<uint8_t>& inner) {
  auto& scratch = fuzz::ScratchFolder::Instance();
  scratch.Empty();
  archive::ArchiveOptions options;
  options.ArchiveId = 4242;
  options.BlockSize = kOuterBlockSizes[choice & 3];
  // Room for the header, the entry and one block.
  const int64_t oneBlock = static_cast<int64_t>(archive::kHeaderFixedSize + archive::kEntryFixedSize +
                                                options.SolidEntryName.size() + archive::kBlockHeaderSize) +
                           archive::BlockCapacity(options.BlockSize);
  options.SegmentSize = (choice & 4) ? oneBlock : 0;
  options.HeaderFlags = archive::hfOwnArchive | archive::hfSolid;
  options.CompressionLevel = 1;
  options.Stub.assign(64, 'M');
  archive::ArchiveWriter writer(scratch.PathOf(fuzz::PackageFileName(0)), options);
  archive::EntryOptions entry;
  entry.Name = options.SolidEntryName;
  writer.AddData(entry, inner);
  writer.Finish();
  std::vector<std::string> files;
  for (size_t i = 0; i < writer.SegmentFiles().size(); ++i) files.push_back(scratch.Read(fuzz::PackageFileName(i)));
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::vector<std::string> files = WriteSolidPackage(data[0], std::vector<uint8_t>(data + 1, data + size));
  fuzz::ExtractPackage((data[0] & 8) != 0);
  fuzz::CheckPackagePromises(files);
  return 0;
}
