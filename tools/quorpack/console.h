// The process's console: the command line as UTF-8 words, whether the standard streams
// are terminals, and line input from the terminal (masked for keys), in UTF-8. Output is
// written as UTF-8 by the commands; on Windows the console is switched to UTF-8 for it.
// The commands turn the words and lines into code page 1252 and refuse what it lacks.
#pragma once
#include <string>
#include <vector>

namespace quorpack {

// The words after the program name in UTF-8. POSIX: the arguments as they are; Windows:
// the wide command line.
std::vector<std::string> CommandLineWords(int argc, char** argv);
// Prepares the console for UTF-8 output (Windows); nothing elsewhere.
void PrepareConsole();
bool StdinIsTerminal();
bool StderrIsTerminal();
// One line typed at the terminal, without its line break, in UTF-8; nothing is echoed when
// Masked. False at the end of the input, or when a signal interrupted the wait.
bool ReadTerminalLine(std::string& line, bool masked);

}  // namespace quorpack
