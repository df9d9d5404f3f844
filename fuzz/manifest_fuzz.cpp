// The package manifest parser on any bytes. Input: the manifest text, then optionally a
// NUL byte and stored paths separated by NUL bytes, each of which gets its install code
// and all of which get the manifest's warnings.
// The manifest's own Exception is the expected end of bad text; any other exception, a
// crash or a broken promise of manifest.h is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/install_codes.h"
#include "fuzz/fuzz_check.h"
#include "os/errors.h"
#include "os/text.h"
#include "tools/quorpack/manifest.h"

namespace {

using namespace quorpack;

// Keeps one input's work small: every code pattern is matched against every path.
constexpr size_t kMaxPaths = 32;

std::vector<std::string> SplitPaths(const std::string& input, size_t start) {
  std::vector<std::string> paths;
  while (start <= input.size() && paths.size() < kMaxPaths) {
    size_t end = input.find('\0', start);
    if (end == std::string::npos) end = input.size();
    paths.push_back(input.substr(start, end - start));
    start = end + 1;
  }
  return paths;
}

void CheckLimits(const PackageManifest& m) {
  FUZZ_CHECK(m.ProgramCode.size() <= 17);
  FUZZ_CHECK(m.PackageCode.size() <= 20);
  FUZZ_CHECK(m.TargetModule.size() <= 20);
  FUZZ_CHECK(m.ProgramVersion >= 0 && m.ProgramVersion < 1e9);
  FUZZ_CHECK(m.UpdateMarker == 0 || m.UpdateMarker == 1962503);
  FUZZ_CHECK(m.Year >= 1980 && m.Year <= 2107 && m.Month >= 1 && m.Month <= 12 && m.Day >= 1 && m.Day <= 31);
  // Only the installer's codes, unless the manifest says any.
  auto known = [](char code) {
    return code == archive::kStoredPlaceCode || archive::FindInstallCode(static_cast<uint8_t>(code)) != nullptr;
  };
  FUZZ_CHECK(m.AnyCode || known(m.DefaultCode));
  for (const PackageManifest::CodeLine& c : m.Codes) FUZZ_CHECK(m.AnyCode || known(c.Code));
}

void CheckCodes(const PackageManifest& m, const std::string& path) {
  m.CodeFor(path);
  // Every text matches itself, "*" and its upper-cased self.
  FUZZ_CHECK(WildcardMatch(path, path));
  FUZZ_CHECK(WildcardMatch("*", path));
  FUZZ_CHECK(WildcardMatch(path, os::UpperAscii(path)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  PackageManifest manifest;
  try {
    manifest = ParseManifest(input.substr(0, split));
  } catch (const Exception&) {
    return 0;
  }
  CheckLimits(manifest);
  if (split == std::string::npos) return 0;
  const std::vector<std::string> paths = SplitPaths(input, split + 1);
  for (const std::string& path : paths) CheckCodes(manifest, path);
  // At most a warning a pattern and one for each path after the first.
  FUZZ_CHECK(ManifestWarnings(manifest, paths).size() <= manifest.Codes.size() + paths.size());
  return 0;
}
