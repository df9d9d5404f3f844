#include <windows.h>

#include <cstdio>

#include "os/scope_guards.h"
#include "os/system.h"
#include "os/win32/wide.h"

namespace os {

uint32_t TickCount() { return GetTickCount(); }

uint32_t LastError() { return GetLastError(); }
void SetLastError(uint32_t code) { ::SetLastError(code); }

std::string SysErrorMessage(uint32_t code) {
  const DWORD saved = GetLastError();  // building a message must not change the last error
  ScopeExit restore([saved] { ::SetLastError(saved); });
  wchar_t buffer[1024];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buffer,
                                sizeof buffer / sizeof buffer[0], nullptr);
  while (length > 0 && (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n' || buffer[length - 1] == L' '))
    --length;
  if (length > 0) return win32::Narrow(buffer, length);
  char text[64];
  std::snprintf(text, sizeof text, "Error del sistema %u.", static_cast<unsigned>(code));
  return text;
}

}  // namespace os
