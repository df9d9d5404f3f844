// The command-line arguments of a test program as code page 1252 texts.
#pragma once
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "os/text.h"

inline std::vector<std::string> CommandLineArguments() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 0; wide && i < count; ++i) {
    std::wstring w = wide[i];
    arguments.push_back(os::Cp1252FromUtf16(std::u16string(w.begin(), w.end())));
  }
  if (wide) LocalFree(wide);
  return arguments;
}
