// A package split over two or three segment files, extracted whole (package_harness.h).
// Every file's header is the fuzzer's own, so the segments are free to disagree about
// their block size, numbers, flags, totals and identity, while the data of each segment
// was written for its own header; the seeds (make_corpus.cpp) mix segments of sibling
// packages written with different block sizes. Every block checksum is made right before
// the engine reads the files, so that mutated data reaches inflate in whichever segment
// it sits. The input is the package's files (package_files.h); its length decides the
// error action: odd skips the file, even ends the operation.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/package_files.h"
#include "fuzz/package_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> files = fuzz::SplitPackageFiles({reinterpret_cast<const char*>(data), size});
  if (files.size() < 2 || files.size() > 3) return 0;
  for (size_t i = 0; i < files.size(); ++i) fuzz::RepairChecksums(files[i], i == 0);
  fuzz::WritePackageFiles(files);
  fuzz::ExtractPackage(size % 2 == 1);
  fuzz::CheckPackagePromises(files);
  return 0;
}
