// Segment file names on any file name: the split into drive, folder, base name and
// extension, and the name of segment K. Input: four bytes of K (little-endian, any int),
// then the first segment's file name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/segment_names.h"
#include "fuzz/fuzz_check.h"
#include "os/path.h"

namespace {

bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// ".NNN": K - 1 with at least three digits.
std::string SegmentSuffix(int k) {
  std::string digits = std::to_string(static_cast<int64_t>(k) - 1);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return "." + digits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int k = static_cast<int>(static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                                 static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24);
  const std::string fileName(reinterpret_cast<const char*>(data) + 4, size - 4);
  const archive::SegmentNameParts parts = archive::SplitSegmentName(fileName);
  const std::string prefix = parts.Drive + parts.Folder + parts.BaseName;

  // Parts of a name that has a file name after its drive (a bare "\\server\share" has
  // none): the name starts with drive, folder and base name, and ends in the extension.
  if (os::ExtractFileDrive(fileName).size() <= os::ExtractFilePath(fileName).size()) {
    FUZZ_CHECK(fileName.compare(0, prefix.size(), prefix) == 0);
    FUZZ_CHECK(EndsWith(fileName, parts.Extension));
    FUZZ_CHECK(parts.Extension.empty() || parts.Extension[0] == '.');
  }
  FUZZ_CHECK(archive::SegmentName(parts, 1) == prefix + parts.Extension);
  FUZZ_CHECK(archive::SegmentName(parts, k) == (k <= 1 ? prefix + parts.Extension : prefix + SegmentSuffix(k)));
  return 0;
}
