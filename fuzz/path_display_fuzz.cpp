// Path shortening for labels (env/path_display.h) on any bytes: the path shown while
// installing is an entry name from the archive under the chosen folder. Input: two bytes
// of the label width, one byte that picks the character widths, then the path.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "env/path_display.h"
#include "fuzz/fuzz_check.h"
#include "os/path.h"

namespace {

constexpr size_t kHeader = 3;

// A fake font: every byte has a width of 1 to 8 pixels, chosen by the salt.
std::array<int, 256> CharWidths(uint8_t salt) {
  std::array<int, 256> widths{};
  for (int c = 0; c < 256; ++c) widths[c] = 1 + ((c * 31 + salt * 17) >> 3) % 8;
  return widths;
}

// Every step removes a folder or the drive (a path of N bytes has fewer than N of them),
// and a step may first turn a leading "\\" into "\...\": twice the length is ample.
size_t StepLimit(const std::string& s) { return 2 * s.size() + 4; }

void CheckShorten(const std::string& path, int maxWidth, const std::array<int, 256>& widths) {
  const auto width = [&](const std::string& text) {
    int sum = 0;
    for (unsigned char c : text) sum += widths[c];
    return sum;
  };
  size_t measured = 0;
  const env::TextWidth measure = [&](const std::string& text) {
    FUZZ_CHECK(++measured <= StepLimit(path) + 1);
    return width(text);
  };
  const std::string shown = env::ShortenPath(path, measure, maxWidth);
  const std::string name = os::ExtractFileName(path);
  // The file name is never cut; the result fits, or nothing but the name is left.
  FUZZ_CHECK(shown.size() >= name.size() && shown.compare(shown.size() - name.size(), name.size(), name) == 0);
  FUZZ_CHECK(shown == name || width(shown) <= maxWidth);
  if (width(path) <= maxWidth) FUZZ_CHECK(shown == path);
}

void CheckCutToEmpty(std::string folder) {
  const size_t limit = StepLimit(folder);
  for (size_t step = 0; !folder.empty(); ++step) {
    FUZZ_CHECK(step < limit);
    env::CutFirstFolder(folder);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  const int maxWidth = data[0] | data[1] << 8;
  const std::string path(reinterpret_cast<const char*>(data + kHeader), size - kHeader);
  CheckShorten(path, maxWidth, CharWidths(data[2]));
  CheckCutToEmpty(os::ExtractFilePath(path));
  CheckCutToEmpty(path);
  return 0;
}
