/*
 * Holds the top-level dispatch and the helpers every command shares. RunQuorpackUtf8 turns the
 * system's UTF-8 words into code page 1252, refusing any word that page lacks, and passes them to
 * RunQuorpack. RunQuorpack prints the general usage or the version, or finds the command by its
 * first word and runs it on the words after it. Each command wraps its body in RunCommand, which
 * turns a help request, a BadUsage, an interrupt or any other failure into its line on Err and its
 * exit code. The formatting helpers turn counts, dates, amounts and versions into the text the
 * commands print.
 */
#include "tools/quorpack/commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>

#include "archive/reals.h"
#include "os/datetime.h"
#include "os/fs.h"
#include "os/text.h"
#include "tools/quorpack/contained_path.h"
#include "tools/quorpack/interrupt.h"
#include "tools/quorpack/json.h"
#include "tools/quorpack/package_reader.h"
#include "tools/quorpack/printable.h"

namespace quorpack {

namespace {

const char* const kUsage =
    "Uso: quorpack ORDEN [opciones]\n"
    "     quorpack --version\n"
    "\n"
    "Construye e inspecciona paquetes de instalación de Rurar Quor.\n"
    "\n"
    "Órdenes:\n"
    "  build    construye un paquete a partir de una carpeta\n"
    "  info     muestra la cabecera de un paquete\n"
    "  list     muestra las entradas de un paquete\n"
    "  test     verifica todos los bloques de un paquete\n"
    "  extract  extrae un paquete en una carpeta\n"
    "\n"
    "quorpack ORDEN --help explica cada orden.\n"
    "Códigos de salida: 0 correcto, 1 paquete erróneo u operación fallida, 2 uso incorrecto,\n"
    "130 operación interrumpida (Ctrl-C).\n";

// Only the words before a "--" are scanned, so a word after it that reads "--help" or "-h" stays
// an argument instead of a help request.
bool AsksForHelp(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

// "quorpack: TEXT; ayuda: quorpack NAME --help" on one line.
int UsageError(std::ostream& err, const std::string& utf8Text, const std::string& name) {
  // An empty Name, used before a command is known, gives the hint "quorpack --help"; the name
  // "test" gives "quorpack test --help".
  err << "quorpack: " << utf8Text << "; ayuda: quorpack " << (name.empty() ? "" : name + " ") << "--help\n";
  return kExitUsage;
}

// "\"text\"", built by appending: GCC 12 at -O3 warns falsely about a literal + string.
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  quoted += text;
  quoted += '"';
  return quoted;
}

// The words of a key option: its value cannot be shown back.
bool IsKeyValue(const std::vector<std::string>& words, size_t i) {
  // Covers both spellings: the word right after a separate "--key", and a single "--key=..." word
  // (rfind at position 0 tests only the prefix).
  return (i > 0 && words[i - 1] == "--key") || words[i].rfind("--key=", 0) == 0;
}

// Reports the exception being handled on Err: its text alone on one line.
void ReportFailure(std::ostream& err) {
  // Rethrows the exception in flight so it can be sorted, so this must only be called inside a
  // catch block. The first matching handler wins, so EUnsafeName, which derives from Exception,
  // must stay above Exception, and std::bad_alloc must stay above std::exception.
  try {
    throw;
  } catch (const EAbort&) {
    Say(err, Es("Operación cancelada"));
  } catch (const SystemTextError& e) {
    // This text is UTF-8 already, so it is written directly and does not go through Say's code
    // page 1252 conversion.
    err << e.Utf8 << '\n';
  } catch (const EUnsafeName& e) {
    Say(err, e.Message);  // names as the package stores them
  } catch (const EIncompletePackage& e) {
    Say(err, ShownPath(e.Message));
    Say(err, e.Hint);
  } catch (const Exception& e) {
    Say(err, ShownPath(e.Message));  // the engine's and the system's texts name paths
  } catch (const std::bad_alloc&) {
    Say(err, Es("Memoria insuficiente"));
  } catch (const std::exception& e) {
    err << e.what() << '\n';
  }
}

}  // namespace

void Say(std::ostream& out, const std::string& cp1252) { out << os::Utf8FromCp1252(Printable(cp1252)) << '\n'; }

void Warn(std::ostream& err, const std::string& cp1252) { Say(err, Es("quorpack: aviso: ") + cp1252); }

std::string ShownPath(const std::string& path) {
#ifdef _WIN32
  return path;
#else
  std::string shown = path;
  std::replace(shown.begin(), shown.end(), '\\', '/');
  return shown;
#endif
}

std::string Counted(int64_t count, const char* singularUtf8, const char* pluralUtf8) {
  // Only exactly 1 takes the singular; 0 and negative counts take the plural, as in "0 entradas".
  return FormatCount(count) + " " + Es(count == 1 ? singularUtf8 : pluralUtf8);
}

int RunCommand(const char* name, const std::vector<std::string>& args, const char* usageUtf8, CommandIO& io,
               const std::function<int()>& body) {
  // Help is checked before the body runs, so "--help" wins even when the other words are invalid.
  if (AsksForHelp(args)) {
    io.Out << usageUtf8;
    return kExitGood;
  }
  try {
    return body();
  } catch (const BadUsage& e) {
    // The BadUsage text is code page 1252 and is converted to UTF-8 before UsageError writes it.
    return UsageError(io.Err, os::Utf8FromCp1252(Printable(e.Message)), name);
  } catch (...) {
    // Whatever an interrupt ends in (the engine's abort, a wait cut short) is the interrupt.
    if (Interrupted()) {
      // This check comes before ReportFailure, so any exception thrown while an interrupt is
      // pending is reported as a cancellation with 130, not with its own text.
      Say(io.Err, Es("Operación cancelada"));
      return kExitInterrupted;
    }
    ReportFailure(io.Err);
    return kExitFailed;
  }
}

int RunQuorpack(const std::vector<std::string>& words, CommandIO& io) {
  // Built once, on the first call. Lookup is by the exact word, so command names are
  // case-sensitive.
  static const std::map<std::string, int (*)(const std::vector<std::string>&, CommandIO&)> commands = {
      {"build", RunBuild}, {"info", RunInfo}, {"list", RunList}, {"test", RunTest}, {"extract", RunExtract},
  };
  if (words.empty()) return UsageError(io.Err, "falta la orden", "");
  if (words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
    io.Out << kUsage;
    return kExitGood;
  }
  if (words[0] == "--version") {
    io.Out << "quorpack " << QUORPACK_VERSION << '\n';
    return kExitGood;
  }
  auto command = commands.find(words[0]);
  if (command == commands.end())
    return UsageError(io.Err, os::Utf8FromCp1252(Es("orden desconocida: ") + Printable(words[0])), "");
  // The command gets only the words after its name, so its own arguments start at index 0.
  return command->second(std::vector<std::string>(words.begin() + 1, words.end()), io);
}

int RunQuorpackUtf8(const std::vector<std::string>& utf8Words, CommandIO& io) {
  std::vector<std::string> words;
  for (size_t i = 0; i < utf8Words.size(); ++i) {
    const std::string& word = utf8Words[i];
    // FirstCharacterOutsideCp1252 returns 0 when every character fits, so a nonzero value refuses
    // the word. The loop stops at the first such word.
    if (const char32_t c = os::FirstCharacterOutsideCp1252(word)) {
      // A key's value is never echoed back; it is called only "la clave".
      const std::string what = IsKeyValue(utf8Words, i) ? std::string("la clave") : Quoted(PrintableUtf8(word));
      return UsageError(io.Err,
                        what + " tiene " + os::Utf8FromCp1252(CharacterName(c)) +
                            ", que falta en la página de códigos 1252 de los paquetes",
                        "");
    }
    words.push_back(os::Cp1252FromUtf8(word));
  }
  return RunQuorpack(words, io);
}

std::string FormatDate(double dateTime) {
  os::DateTimeParts p;
  // A value that does not decode gives an empty string, not a made-up date.
  if (!os::DecodeDateTime(dateTime, p)) return std::string();
  char text[32];
  // Day first: 5 March 2004 at 14:07:09 becomes "05/03/2004 14:07:09". snprintf cuts the text
  // short if a field is wider than expected.
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", p.Day, p.Month, p.Year, p.Hour, p.Minute, p.Second);
  return text;
}

std::string FormatCount(int64_t value) {
  // Works on the digits of the magnitude and puts the sign back at the end. A dot goes before each
  // digit whose remaining count is a multiple of three: 1234567 gives "1.234.567".
  std::string digits = std::to_string(value < 0 ? -value : value), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

std::string FormatAmount(double value) {
  if (!std::isfinite(value)) return Es("no válido");
  // Whole values below kExactWholeLimit go through FormatCount, so 1500.0 shows as "1.500".
  // 1500.5, or a value past the limit, goes to ShortestNumberText.
  if (std::fabs(value) < kExactWholeLimit && value == std::trunc(value))
    return FormatCount(static_cast<int64_t>(value));
  return ShortestNumberText(value);
}

double ShortestVersion(double version) {
  // Encodes the version to its 6-byte form once, then tries precisions 1 to 17 and returns the
  // first decimal text whose parsed value encodes to the same bytes. If 1.0999999999 has the same
  // 6-byte form as 1.1, it comes back as 1.1. If no precision matches, or encoding throws, the
  // input comes back unchanged.
  uint8_t stored[6], candidate[6];
  try {
    archive::EncodeReal48(version, stored);
    for (int precision = 1; precision <= 17; ++precision) {
      char text[40];
      std::snprintf(text, sizeof text, "%.*g", precision, version);
      double value = std::strtod(text, nullptr);
      archive::EncodeReal48(value, candidate);
      if (std::memcmp(stored, candidate, sizeof stored) == 0) return value;
    }
  } catch (const Exception&) {
    // Not a value a 6-byte real holds: shown as decoded.
  }
  return version;
}

void UseKeyOption(archive::TArchiverRoot& component, const CommandArguments& arguments) {
  if (!arguments.Has("--key")) return;
  std::string key = arguments.Value("--key");
  // The key is captured by value, so the callback stays valid after Arguments is gone, and every
  // key request gets the same answer.
  component.OnRequestCryptKey = [key](archive::TObject*, std::string& answer) { answer = key; };
}

std::string PackageArgument(const std::vector<std::string>& positionals) {
  // Exactly one positional word is allowed. None, or more than one, is a usage error (exit 2), and
  // the extra case names the second word.
  if (positionals.empty()) throw BadUsage{Es("falta el paquete")};
  if (positionals.size() > 1) throw BadUsage{Es("sobra: ") + positionals[1]};
  const std::string& package = positionals[0];
  // A folder or a missing file throws a plain Exception, so it is reported with exit 1, not as a
  // usage error.
  if (os::DirectoryExists(package)) throw Exception(Quoted(package) + Es(" es una carpeta, no un paquete"));
  if (!os::FileExists(package)) throw Exception(Es("No existe el paquete \"") + package + "\"");
  return package;
}

void StopWhenInterrupted(archive::TArchiverRoot& component) {
  // This only requests the abort. The engine stops at its next step, and the exception that
  // results reaches RunCommand, which reports the interrupt.
  if (Interrupted()) component.RequestAbort();
}

}  // namespace quorpack
