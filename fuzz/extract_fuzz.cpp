// A whole package through the extractor (package_harness.h): Open, Enumerate, VerifyAll,
// ExtractAll and Close into a scratch folder. The input is the package's files
// (package_files.h); its length decides the error action: odd skips the file, even ends
// the operation.
//
// Built with QUOR_FUZZ_REPAIR_CHECKSUMS (extract_nocheck_fuzz.cpp), every block checksum
// of the outer archive is made right before the engine reads the files, so that mutated
// data gets past the check into the decipher and inflate paths.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/package_files.h"
#include "fuzz/package_harness.h"

namespace {
constexpr size_t kMaxFiles = 8;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> files = fuzz::SplitPackageFiles({reinterpret_cast<const char*>(data), size});
  if (files.size() > kMaxFiles) return 0;
#ifdef QUOR_FUZZ_REPAIR_CHECKSUMS
  for (size_t i = 0; i < files.size(); ++i) fuzz::RepairChecksums(files[i], i == 0);
#endif
  fuzz::WritePackageFiles(files);
  fuzz::ExtractPackage(size % 2 == 1);
  fuzz::CheckPackagePromises(files);
  return 0;
}
