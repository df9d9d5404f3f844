/*
 * Gives the same console interface on Windows. The words come from the wide command line converted
 * to UTF-8, output is switched to UTF-8, and a line is read one UTF-16 character at a time, with
 * echo optionally turned off.
 */
#include <windows.h>
#include <shellapi.h>

#include "os/text.h"
#include "tools/quorpack/console.h"

namespace quorpack {

namespace {

bool IsConsole(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace

std::vector<std::string> CommandLineWords(int, char**) {
  std::vector<std::string> words;
  int count = 0;
  // Index 0, the program, is skipped. If parsing fails, an empty list is returned.
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return words;
  for (int i = 1; i < count; ++i) words.push_back(os::Utf8FromUtf16(reinterpret_cast<const char16_t*>(wide[i])));
  LocalFree(wide);
  return words;
}

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

void PrepareConsole() {
  SetConsoleOutputCP(CP_UTF8);
  // The progress bar clears its line with an escape sequence.
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(err, &mode)) SetConsoleMode(err, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

bool StdinIsTerminal() { return IsConsole(STD_INPUT_HANDLE); }
bool StderrIsTerminal() { return IsConsole(STD_ERROR_HANDLE); }

bool ReadTerminalLine(std::string& line, bool masked) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD saved = 0;
  // restore is true only when both reading and changing the mode succeed, so a failed change
  // leaves nothing to undo.
  bool restore =
      masked && GetConsoleMode(input, &saved) && SetConsoleMode(input, saved & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  std::u16string text;
  bool ok = false;
  for (;;) {
    wchar_t c = 0;
    DWORD read = 0;
    // A failed read or a read of zero characters ends the loop, as at end of input. Carriage
    // returns are dropped, and a line feed ends the line.
    if (!ReadConsoleW(input, &c, 1, &read, nullptr) || read == 0) break;
    if (c == L'\n') {
      ok = true;
      break;
    }
    if (c != L'\r') text += static_cast<char16_t>(c);
  }
  if (restore) {
    SetConsoleMode(input, saved);
    DWORD written = 0;
    WriteConsoleW(GetStdHandle(STD_ERROR_HANDLE), L"\r\n", 2, &written, nullptr);
  }
  line = os::Utf8FromUtf16(text);
  // A last line without its line feed still counts as read if it has characters. An empty read at
  // end of input returns false.
  return ok || !text.empty();
}

}  // namespace quorpack
