#include "os/win32/path_text.h"

#include "os/text.h"

namespace os::win32 {

namespace {

// The short name of the last component of Prefix, or empty when the system has none.
std::wstring ShortName(const std::wstring& prefix) {
  const DWORD needed = GetShortPathNameW(prefix.c_str(), nullptr, 0);
  if (needed == 0) return std::wstring();
  std::wstring shortPath(needed, L'\0');
  const DWORD length = GetShortPathNameW(prefix.c_str(), shortPath.data(), needed);
  if (length == 0 || length >= needed) return std::wstring();
  shortPath.resize(length);
  const size_t slash = shortPath.find_last_of(L"\\/");
  return slash == std::wstring::npos ? shortPath : shortPath.substr(slash + 1);
}

}  // namespace

bool Representable(const std::wstring& text) { return Wide(Narrow(text)) == text; }

bool PathText(const std::wstring& path, std::string& text) {
  text = Narrow(path);
  if (Representable(path)) return true;
  std::string result;
  for (size_t start = 0;;) {
    size_t end = path.find_first_of(L"\\/", start);
    if (end == std::wstring::npos) end = path.size();
    const std::wstring component = path.substr(start, end - start);
    if (Representable(component)) {
      result += Narrow(component);
    } else {
      const std::wstring shortName = ShortName(path.substr(0, end));
      if (shortName.empty() || shortName == component || !Representable(shortName)) return false;
      result += Narrow(shortName);
    }
    if (end == path.size()) break;
    result += static_cast<char>(path[end]);
    start = end + 1;
  }
  text = result;
  return true;
}

std::string PathTextOr(const std::wstring& path) {
  std::string text;
  PathText(path, text);
  return text;
}

std::string UnrepresentablePathMessage(const std::string& what, const std::wstring& path) {
  return what +
         Es(" tiene caracteres que el instalador no puede usar, y Windows no le da un nombre corto (8.3) "
            "que los evite:") +
         "\r\n\r\n" + Narrow(path) + "\r\n\r\n" +
         Es("Los caracteres que no puede usar se muestran como \"?\". Use una carpeta cuyo nombre lleve solo "
            "letras de Europa occidental.");
}

}  // namespace os::win32
