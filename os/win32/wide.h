// Program text (code page 1252) <-> the wide-character API's UTF-16, never through the
// system's ANSI code page. For every Windows-only file of the project (os/win32, env, ui, app).
#pragma once
#include <windows.h>

#include <string>

namespace os::win32 {

std::wstring Wide(const std::string& cp1252);
std::string Narrow(const wchar_t* utf16, size_t length);
inline std::string Narrow(const std::wstring& utf16) { return Narrow(utf16.data(), utf16.size()); }

// Suppresses the system's "insert a disk" dialog while a drive is probed.
class CriticalErrorsSuppressed {
 public:
  CriticalErrorsSuppressed() : old_(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
  ~CriticalErrorsSuppressed() { SetErrorMode(old_); }
  CriticalErrorsSuppressed(const CriticalErrorsSuppressed&) = delete;
  CriticalErrorsSuppressed& operator=(const CriticalErrorsSuppressed&) = delete;

 private:
  UINT old_;
};

}  // namespace os::win32
