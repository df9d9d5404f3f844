// quorpack: builds installer packages and lists, tests and extracts them.
#include <iostream>

#include "tools/quorpack/commands.h"
#include "tools/quorpack/console.h"

int main(int argc, char** argv) {
  PrepareConsole();
  TConsoleTerminal terminal;
  TCommandIO io{std::cout, std::cerr, terminal, StderrIsTerminal()};
  int code = RunQuorpack(CommandLineWords(argc, argv), io);
  std::cout.flush();
  return std::cout.fail() ? kExitFailed : code;
}
