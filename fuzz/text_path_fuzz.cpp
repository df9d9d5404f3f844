// The code page conversions (os/text.h) and the path arithmetic (os/path.h) on any bytes:
// names and texts come out of archives and file systems unchecked. The input is taken as
// code page 1252 text, as UTF-8 and as UTF-16 (little-endian pairs).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "os/path.h"
#include "os/text.h"

namespace {

bool Ascii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// A decoder never makes up a plain ASCII character ('.', '\', ':', '/' ...) that the input
// did not hold: the ASCII characters of the output, '?' aside, appear in the input in the
// same order.
template <typename Input>
bool AsciiComesFromInput(const std::string& output, const Input& input) {
  size_t at = 0;
  for (char c : output) {
    if (!Ascii(c) || c == '?') continue;
    while (at < input.size() && input[at] != static_cast<typename Input::value_type>(c)) ++at;
    if (at == input.size()) return false;
    ++at;
  }
  return true;
}

void CheckConversions(const std::string& bytes) {
  // Code page 1252 text survives both round trips unchanged.
  FUZZ_CHECK(os::Cp1252FromUtf8(os::Utf8FromCp1252(bytes)) == bytes);
  const std::u16string wide = os::Utf16FromCp1252(bytes);
  FUZZ_CHECK(wide.size() == bytes.size());
  FUZZ_CHECK(os::Cp1252FromUtf16(wide) == bytes);

  // Any bytes as UTF-8: at most one character per byte, none made up.
  const std::string fromUtf8 = os::Cp1252FromUtf8(bytes);
  FUZZ_CHECK(fromUtf8.size() <= bytes.size());
  FUZZ_CHECK(AsciiComesFromInput(fromUtf8, bytes));

  // Any bytes as UTF-16.
  std::u16string units;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    units += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
  const std::string fromUtf16 = os::Cp1252FromUtf16(units);
  FUZZ_CHECK(fromUtf16.size() <= units.size());
  FUZZ_CHECK(AsciiComesFromInput(fromUtf16, units));

  // Upper-casing keeps the length and is done after one pass.
  const std::string upper = os::UpperLocale(bytes);
  FUZZ_CHECK(upper.size() == bytes.size());
  FUZZ_CHECK(os::UpperLocale(upper) == upper);
  FUZZ_CHECK(os::UpperAscii(os::UpperAscii(bytes)) == os::UpperAscii(bytes));
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }
bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void CheckPath(const std::string& path) {
  const std::string folder = os::ExtractFilePath(path), name = os::ExtractFileName(path);
  FUZZ_CHECK(folder + name == path);
  FUZZ_CHECK(name.find_first_of("\\:") == std::string::npos);
  FUZZ_CHECK(StartsWith(path, os::ExtractFileDrive(path)));

  const std::string ext = os::ExtractFileExt(path);
  FUZZ_CHECK(ext.empty() || (ext[0] == '.' && ext.find('.', 1) == std::string::npos && EndsWith(name, ext)));

  const std::string withBackslash = os::AddBackslash(path);
  if (path.empty())
    FUZZ_CHECK(withBackslash.empty());
  else
    FUZZ_CHECK(StartsWith(withBackslash, path) && withBackslash.back() == '\\' &&
               withBackslash.size() <= path.size() + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CheckConversions(bytes);
  CheckPath(bytes);
  return 0;
}
