// The process's console: the command line as code page 1252 words, whether the standard
// streams are terminals, and line input from the terminal (masked for keys). Output is
// written as UTF-8 by the commands; on Windows the console is switched to UTF-8 for it.
#pragma once
#include <string>
#include <vector>

// The words after the program name. POSIX: UTF-8 arguments; Windows: the wide command line.
std::vector<std::string> CommandLineWords(int argc, char** argv);
// Prepares the console for UTF-8 output (Windows); nothing elsewhere.
void PrepareConsole();
bool StdinIsTerminal();
bool StderrIsTerminal();
// One line typed at the terminal, without its line break, in code page 1252; nothing is
// echoed when Masked. False at the end of the input.
bool ReadTerminalLine(std::string& line, bool masked);
