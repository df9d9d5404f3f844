// quorpack's commands. Each is a function of its words (code page 1252, after the command
// name) and of the streams it writes to, so that tests run them in-process.
// Exit codes: 0 good, 1 the package is bad or the operation failed, 2 usage, 130 interrupted.
#pragma once
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "archive/archiver_root.h"
#include "tools/quorpack/arguments.h"
#include "tools/quorpack/terminal_dialogs.h"

namespace quorpack {

struct CommandIO {
  std::ostream& Out;  // results (UTF-8)
  std::ostream& Err;  // errors, warnings, progress and prompts (UTF-8)
  TerminalDevice& Terminal;
  bool Progress;  // draw a progress bar on Err (a terminal)
};

constexpr int kExitGood = 0, kExitFailed = 1, kExitUsage = 2, kExitInterrupted = 130;

// The command line as the system gives it (UTF-8 words): a word with a character that code
// page 1252 lacks is refused (exit 2), since packages hold only that code page; the rest
// runs as RunQuorpack.
int RunQuorpackUtf8(const std::vector<std::string>& utf8Words, CommandIO& io);
int RunQuorpack(const std::vector<std::string>& words, CommandIO& io);
int RunBuild(const std::vector<std::string>& args, CommandIO& io);
int RunInfo(const std::vector<std::string>& args, CommandIO& io);
int RunList(const std::vector<std::string>& args, CommandIO& io);
int RunTest(const std::vector<std::string>& args, CommandIO& io);
int RunExtract(const std::vector<std::string>& args, CommandIO& io);

// ---- shared by the commands ----

// A failure whose text is UTF-8 already: it names something as the system spells it,
// which code page 1252 could not write (a file name with such characters).
struct SystemTextError {
  std::string Utf8;
};

// Runs Body as the command Name with its usage: "--help" prints the usage (exit 0); a usage
// error prints "quorpack: " and its text on one line with a hint to --help (exit 2); any
// failure prints its text alone on one line of Err (exit 1); an interrupt, or a failure
// after one, prints "Operación cancelada" (exit 130); a cancelled prompt says so (exit 1).
int RunCommand(const char* name, const std::vector<std::string>& args, const char* usageUtf8, CommandIO& io,
               const std::function<int()>& body);
// Writes a code page 1252 line as UTF-8, its control characters escaped (see Printable).
void Say(std::ostream& out, const std::string& cp1252);
// A warning on Err: "quorpack: aviso: " and the text.
void Warn(std::ostream& err, const std::string& cp1252);
// A path of the file system as the system writes it: on POSIX with slashes (the program
// keeps paths with backslashes inside); on Windows as it is.
std::string ShownPath(const std::string& path);
// "1 archivo", "2 archivos", "1.234 archivos": a count with its noun.
std::string Counted(int64_t count, const char* singularUtf8, const char* pluralUtf8);
// "dd/mm/aaaa hh:mm:ss"; empty for a date without a calendar form.
std::string FormatDate(double dateTime);
// Thousands separated by dots, as the product shows sizes.
std::string FormatCount(int64_t value);
// A total stored as an 80-bit real: whole numbers as FormatCount; from a damaged header,
// NaN and infinities as "no válido", fractions and huge values as their shortest text.
std::string FormatAmount(double value);
// The shortest decimal text of a package version that encodes to the same 6-byte real.
double ShortestVersion(double version);
// --key KEY answers the engine's key prompt; without it the prompt goes to the terminal.
void UseKeyOption(archive::TArchiverRoot& component, const CommandArguments& arguments);
// Stops the component's running operation at its next step once an interrupt has arrived
// (the engine's abort); called from its progress events.
void StopWhenInterrupted(archive::TArchiverRoot& component);
// The package named by the one positional word (exit 2 otherwise); a missing file or a
// folder is refused with its own text.
std::string PackageArgument(const std::vector<std::string>& positionals);

}  // namespace quorpack
