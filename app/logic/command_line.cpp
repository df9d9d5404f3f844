/*
 * Splits a whole command line into the installer's options and validates them, alongside the
 * absolute-folder test and the usage and exit-code texts. SkipProgramName steps past the program's
 * name, then each token is taken with NextToken and matched without regard to case. A /D= found at
 * the start of an unquoted token ends the scan and keeps the rest of the line. Refusals are only
 * recorded: Refuse keeps the first text in Error, and parsing carries on so that /S is still seen.
 */
#include "app/logic/command_line.h"

#include "os/path.h"
#include "os/text.h"

namespace app {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool StartsWithUpper(const std::string& text, size_t at, const char* prefix) {
  const std::string upper = os::UpperAscii(text.substr(at, std::char_traits<char>::length(prefix)));
  return upper == prefix;
}

// The program's name: up to the closing quote when it starts with one, else the first blank.
size_t SkipProgramName(const std::string& line) {
  if (!line.empty() && line[0] == '"') {
    size_t close = line.find('"', 1);
    // An unclosed opening quote makes the whole line the program's name, so no option is read.
    return close == std::string::npos ? line.size() : close + 1;
  }
  size_t i = 0;
  while (i < line.size() && !IsBlank(line[i])) ++i;
  return i;
}

// One argument from At: blanks inside quotes belong to it, the quotes themselves go.
std::string NextToken(const std::string& line, size_t& at) {
  std::string token;
  bool quoted = false;
  // A blank inside quotes does not end the token. An unclosed quote runs the token to the end of
  // the line.
  for (; at < line.size() && (quoted || !IsBlank(line[at])); ++at) {
    if (line[at] == '"')
      quoted = !quoted;
    else
      token += line[at];
  }
  return token;
}

// The rest of the line after "/D=": trailing blanks go, and quotes around the whole value.
std::string FolderValue(const std::string& rest) {
  std::string value = rest;
  while (!value.empty() && IsBlank(value.back())) value.pop_back();
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return value;
}

void Refuse(CommandLine& c, const std::string& text) {
  // Only the first refusal is kept; later ones leave Error as it is.
  if (c.Error.empty()) c.Error = text;
}

// /NAME=value: true and Value when Token is that option.
bool TakeValue(CommandLine& c, const std::string& token, const char* name, bool& has, std::string& value) {
  if (!StartsWithUpper(token, 0, name)) return false;
  has = true;
  // The value is whatever follows the option's name, so "/log=a.log" gives "a.log". The name is
  // matched in upper case, but the value keeps the case it was typed in.
  value = token.substr(std::char_traits<char>::length(name));
  if (value.empty()) Refuse(c, Es("Falta el valor de ") + name);
  return true;
}

}  // namespace

CommandLine ParseCommandLine(const std::string& commandLine) {
  CommandLine c;
  size_t at = SkipProgramName(commandLine);
  for (;;) {
    while (at < commandLine.size() && IsBlank(commandLine[at])) ++at;
    if (at >= commandLine.size()) break;
    // This is tested on the raw text before tokenizing so that unquoted blanks stay in the folder.
    // For example, /D=C:\Program Files\Quor gives "C:\Program Files\Quor".
    if (StartsWithUpper(commandLine, at, "/D=")) {
      c.HasFolder = true;
      c.Folder = FolderValue(commandLine.substr(at + 3));
      if (c.Folder.empty()) Refuse(c, Es("Falta el valor de /D="));
      // Everything after /D= belongs to the folder, so nothing after it is parsed as an option.
      break;
    }
    const std::string token = NextToken(commandLine, at);
    const std::string upper = os::UpperAscii(token);
    if (upper.rfind("/D=", 0) == 0) {
      // "/D=C:\Program Files\Quor" quoted whole, as scripts pass a value with blanks.
      c.HasFolder = true;
      c.Folder = token.substr(3);
      if (c.Folder.empty()) Refuse(c, Es("Falta el valor de /D="));
    } else if (upper == "/S")
      c.Silent = true;
    else if (upper == "/FORCE")
      c.Force = true;
    else if (upper == "/?")
      c.Help = true;
    else if (!TakeValue(c, token, "/LOG=", c.HasLog, c.LogFile) && !TakeValue(c, token, "/KEY=", c.HasKey, c.Key))
      Refuse(c, Es("Argumento no válido: ") + token);
  }
  // The /S dependence is checked after the whole line is read, so /S may come before or after
  // /LOG=, /FORCE and /KEY=.
  if (!c.Silent) {
    if (c.HasLog) Refuse(c, Es("/LOG= sólo vale con /S"));
    if (c.Force) Refuse(c, Es("/FORCE sólo vale con /S"));
    if (c.HasKey) Refuse(c, Es("/KEY= sólo vale con /S"));
  }
  return c;
}

bool IsAbsoluteFolder(const std::string& folder) {
  const std::string drive = os::ExtractFileDrive(folder);
  // Only a two-character drive such as "C:" reaches this test. "C:\x" passes and "C:x" fails.
  if (drive.size() == 2) return folder.size() > 2 && folder[2] == '\\';  // "C:x" is drive-relative
  // A longer drive part is taken as a share prefix and passes only when ShareRoot finds both the
  // server and the share names.
  if (!drive.empty()) return !os::ShareRoot(folder).empty();             // "\\server\share": both names present
#ifdef _WIN32
  return false;  // "\x" lies on whatever drive is current
#else
  return !folder.empty() && folder[0] == '\\';  // names without drives: the root
#endif
}

std::string UsageText(const std::string& programName) {
  std::string text = Es("Uso: ") + programName + " [/S [/LOG=fichero] [/FORCE] [/KEY=clave]] [/D=carpeta]\r\n\r\n";
  text +=
      Es("/S\tinstala sin ventana ni preguntas\r\n"
         "/D=carpeta\tcarpeta de instalación, en lugar de la propuesta; va la última y puede llevar "
         "espacios\r\n"
         "/LOG=fichero\tañade al fichero un registro de la instalación, en UTF-8\r\n"
         "/FORCE\tinstala aunque la versión instalada sea mayor\r\n"
         "/KEY=clave\tclave de un paquete cifrado\r\n"
         "/?\testa ayuda\r\n\r\n"
         "Códigos de salida de /S:\r\n");
  // The codes are listed in order from kExitInstalled to kExitNoSpace, so every enumerator must
  // lie between those two values.
  for (int code = kExitInstalled; code <= kExitNoSpace; ++code) {
    text += std::to_string(code);
    text += '\t';
    text += ExitCodeText(code);
    text += "\r\n";
  }
  return text;
}

std::string ExitCodeText(int code) {
  switch (code) {
    case kExitInstalled: return Es("instalado");
    case kExitFailed: return Es("error no previsto (el texto está en el registro)");
    case kExitBadArguments: return Es("argumentos no válidos, o el registro no se puede escribir");
    case kExitPlatform: return Es("sistema operativo no válido");
    case kExitBadPackage: return Es("paquete no válido o dañado, clave errónea o falta un segmento");
    case kExitFolderRefused: return Es("carpeta rechazada");
    case kExitMainFileLocked: return Es("programa instalado de sólo lectura o en uso");
    case kExitDowngrade: return Es("la versión instalada es mayor (sin /FORCE)");
    case kExitCancelled: return Es("cancelado: el paquete pide una clave (sin /KEY=)");
    case kExitWriteFailed: return Es("error al escribir");
    case kExitNoSpace: return Es("no hay espacio suficiente en el disco");
    // Codes outside the enum get no text.
    default: return std::string();
  }
}

}  // namespace app
