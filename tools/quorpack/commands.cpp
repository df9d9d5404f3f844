#include "tools/quorpack/commands.h"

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
#include "tools/quorpack/json.h"
#include "tools/quorpack/printable.h"

namespace {

const char* const kUsage =
    "Uso: quorpack ORDEN [opciones]\n"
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
    "Códigos de salida: 0 correcto, 1 paquete erróneo u operación fallida, 2 uso incorrecto.\n";

bool AsksForHelp(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") return true;
  return false;
}

}  // namespace

void Say(std::ostream& out, const std::string& cp1252) { out << os::Utf8FromCp1252(Printable(cp1252)) << '\n'; }

int RunCommand(const std::vector<std::string>& args, const char* usageUtf8, TCommandIO& io,
               const std::function<int()>& body) {
  if (AsksForHelp(args)) {
    io.Out << usageUtf8;
    return kExitGood;
  }
  try {
    return body();
  } catch (const TUsageError& e) {
    io.Err << "quorpack: " << os::Utf8FromCp1252(e.Message) << "\n\n" << usageUtf8;
    return kExitUsage;
  } catch (const EAbort&) {
    Say(io.Err, Es("Operación cancelada"));
  } catch (const Exception& e) {
    Say(io.Err, e.Message);
  } catch (const std::bad_alloc&) {
    Say(io.Err, Es("Memoria insuficiente"));
  } catch (const std::exception& e) {
    io.Err << e.what() << '\n';
  }
  return kExitFailed;
}

int RunQuorpack(const std::vector<std::string>& words, TCommandIO& io) {
  static const std::map<std::string, int (*)(const std::vector<std::string>&, TCommandIO&)> commands = {
      {"build", RunBuild}, {"info", RunInfo}, {"list", RunList}, {"test", RunTest}, {"extract", RunExtract},
  };
  if (words.empty()) {
    io.Err << kUsage;
    return kExitUsage;
  }
  if (words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
    io.Out << kUsage;
    return kExitGood;
  }
  auto command = commands.find(words[0]);
  if (command == commands.end()) {
    io.Err << "quorpack: " << os::Utf8FromCp1252(Es("orden desconocida: ") + words[0]) << "\n\n" << kUsage;
    return kExitUsage;
  }
  return command->second(std::vector<std::string>(words.begin() + 1, words.end()), io);
}

std::string FormatDate(double dateTime) {
  os::DateTimeParts p;
  if (!os::DecodeDateTime(dateTime, p)) return std::string();
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", p.Day, p.Month, p.Year, p.Hour, p.Minute,
                p.Second);
  return text;
}

std::string FormatCount(int64_t value) {
  std::string digits = std::to_string(value < 0 ? -value : value), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

std::string FormatAmount(double value) {
  if (!std::isfinite(value)) return Es("no válido");
  if (std::fabs(value) < kExactWholeLimit && value == std::trunc(value))
    return FormatCount(static_cast<int64_t>(value));
  return ShortestNumberText(value);
}

double ShortestVersion(double version) {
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

void UseKeyOption(TArchiverRoot& component, const TArguments& arguments) {
  if (!arguments.Has("--key")) return;
  std::string key = arguments.Value("--key");
  component.OnRequestCryptKey = [key](TObject*, std::string& answer) { answer = key; };
}

std::string PackageArgument(const std::vector<std::string>& positionals) {
  if (positionals.empty()) throw TUsageError{Es("falta el paquete")};
  if (positionals.size() > 1) throw TUsageError{Es("sobra: ") + positionals[1]};
  const std::string& package = positionals[0];
  if (!os::FileExists(package)) throw Exception(Es("No existe el paquete \"") + package + "\"");
  return package;
}
