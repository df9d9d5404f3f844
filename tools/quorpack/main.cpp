// quorpack: builds installer packages and lists, tests and extracts them.
#include <iostream>

#include "tools/quorpack/commands.h"
#include "tools/quorpack/console.h"
#include "tools/quorpack/interrupt.h"

int main(int argc, char** argv) {
  using namespace quorpack;
  PrepareConsole();
  CatchInterrupts();
  ConsoleTerminal terminal;
  CommandIO io{std::cout, std::cerr, terminal, StderrIsTerminal()};
  int code = RunQuorpackUtf8(CommandLineWords(argc, argv), io);
  CommandEnded();
  std::cout.flush();
  return std::cout.fail() ? kExitFailed : code;
}
