// Paths the wide API gives, as program text (code page 1252). A path with characters that
// code page 1252 lacks ("C:\Users\Łukasz\") is given with each such component replaced by
// its short (8.3) name, which the system forms from representable characters and which
// names the same entry; without one (the entry does not exist, or its volume keeps no
// short names) the path has no form the program can use.
#pragma once
#include <string>

#include "os/win32/wide.h"

namespace os::win32 {

// True when code page 1252 holds every character of Text.
bool Representable(const std::wstring& text);
// False when Path has no representable form; Text then holds it with '?' for the
// characters code page 1252 lacks.
bool PathText(const std::wstring& path, std::string& text);
// PathText for callers that answer with text alone: the '?' form when there is no other.
std::string PathTextOr(const std::wstring& path);
// The message for a path without a representable form; What names the place ("La carpeta
// elegida").
std::string UnrepresentablePathMessage(const std::string& what, const std::wstring& path);

}  // namespace os::win32
