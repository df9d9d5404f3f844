// The command-line arguments of a test program as code page 1252 texts.
#pragma once
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "os/win32/wide.h"

inline std::vector<std::string> CommandLineArguments() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 0; wide && i < count; ++i) {
    arguments.push_back(os::win32::Narrow(wide[i], wcslen(wide[i])));
  }
  if (wide) LocalFree(wide);
  return arguments;
}
