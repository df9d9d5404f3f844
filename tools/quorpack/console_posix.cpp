/*
 * Reads the POSIX console: the arguments are taken as they are as UTF-8 words, the terminal checks
 * use isatty, and a masked line is read with the terminal's echo turned off and restored
 * afterwards.
 */
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "tools/quorpack/console.h"

namespace quorpack {

std::vector<std::string> CommandLineWords(int argc, char** argv) {
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) words.push_back(argv[i]);
  return words;
}

void PrepareConsole() {}

bool StdinIsTerminal() { return isatty(STDIN_FILENO) != 0; }
bool StderrIsTerminal() { return isatty(STDERR_FILENO) != 0; }

bool ReadTerminalLine(std::string& line, bool masked) {
  termios saved{};
  bool restore = false;
  // If echo cannot be turned off, the line is still read, with echo on, rather than failing.
  if (masked && tcgetattr(STDIN_FILENO, &saved) == 0) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    restore = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
  }
  std::string utf8;
  bool ok = static_cast<bool>(std::getline(std::cin, utf8));
  if (restore) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::fputc('\n', stderr);  // the Enter the user typed was not echoed
  }
  // Drops a trailing carriage return, so a line ending in CRLF reads like one ending in LF.
  if (!utf8.empty() && utf8.back() == '\r') utf8.pop_back();
  line = utf8;
  return ok;
}

}  // namespace quorpack
