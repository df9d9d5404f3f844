#include "os/win32/wide.h"

#include "os/text.h"

namespace os::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the wide API is UTF-16");

std::wstring Wide(const std::string& cp1252) {
  const std::u16string utf16 = Utf16FromCp1252(cp1252);
  return std::wstring(utf16.begin(), utf16.end());
}

std::string Narrow(const wchar_t* utf16, size_t length) {
  return Cp1252FromUtf16(std::u16string(utf16, utf16 + length));
}

}  // namespace os::win32
