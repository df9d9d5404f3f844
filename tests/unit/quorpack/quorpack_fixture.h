// Shared pieces of the quorpack tests: commands run in-process with captured streams and a
// scripted terminal, on packages made by the project's writer (see the archive tests'
// fixture for the reference-like package).
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "os/text.h"
#include "tests/unit/archive/archive_fixture.h"
#include "tools/quorpack/commands.h"

namespace quorpack_test {

using namespace archive_test;
using namespace quorpack;

// Answers prompts from a script; shows nothing, records what was asked.
class ScriptedTerminal : public TerminalDevice {
 public:
  bool IsInteractive = false;
  std::deque<std::string> Answers;  // UTF-8, as typed
  std::string Shown;
  std::ostream* Screen = nullptr;  // also writes there (the error stream, as a console does)

  bool Interactive() override { return IsInteractive; }
  void Write(const std::string& text) override {
    Shown += text;
    if (Screen) *Screen << os::Utf8FromCp1252(text);
  }
  bool ReadLine(std::string& line, bool) override {
    if (Answers.empty()) return false;
    line = Answers.front();
    Answers.pop_front();
    return true;
  }
};

struct RunResult {
  int Code = -1;
  std::string Out, Err;  // UTF-8, as printed
};

using CommandRunner = int (*)(const std::vector<std::string>&, CommandIO&);

// Runs Body with captured streams and no progress bar.
inline RunResult Capture(const std::function<int(CommandIO&)>& body, TerminalDevice& terminal) {
  std::ostringstream out, err;
  CommandIO io{out, err, terminal, false};
  RunResult run;
  run.Code = body(io);
  run.Out = out.str();
  run.Err = err.str();
  return run;
}

inline RunResult Invoke(CommandRunner command, const std::vector<std::string>& args, TerminalDevice& terminal) {
  return Capture([&](CommandIO& io) { return command(args, io); }, terminal);
}

inline RunResult Invoke(CommandRunner command, const std::vector<std::string>& args) {
  ScriptedTerminal terminal;
  return Invoke(command, args, terminal);
}

// A code page 1252 text as the commands print it, on a line of its own.
inline std::string Line(const std::string& cp1252) { return os::Utf8FromCp1252(cp1252) + "\n"; }
// A path as the commands print it (POSIX: with slashes), in UTF-8.
inline std::string Shown(const std::string& path) { return os::Utf8FromCp1252(ShownPath(path)); }

inline std::string AsString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A stand-in installer: a Windows program's first bytes and nothing after them.
inline void WriteStub(const std::string& path) { WriteFile(path, std::string("MZ") + std::string(4094, '\x90')); }

}  // namespace quorpack_test
