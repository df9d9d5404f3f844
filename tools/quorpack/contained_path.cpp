#include "tools/quorpack/contained_path.h"

#include <cctype>
#include <vector>

#include "archive/messages.h"
#include "os/errors.h"
#include "os/path.h"
#include "os/text.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (IsSeparator(c)) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// "..", "...", ". ." and the like (Windows trims trailing dots and blanks); "." stays put.
bool Climbs(const std::string& part) { return part != "." && part.find_first_not_of(". ") == std::string::npos; }

bool IsDeviceName(const std::string& part) {
  std::string base = os::UpperAscii(part.substr(0, part.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
  return base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) && base[3] >= '1' &&
         base[3] <= '9';
}

bool HasInvalidCharacter(const std::string& part) {
  for (unsigned char c : part)
    if (c < 0x20 || std::string("<>:\"|?*").find(static_cast<char>(c)) != std::string::npos) return true;
  return false;
}

}  // namespace

std::string ContainedFolder(const std::string& root, const std::string& name) {
  std::string rest = name, lead;
  if (rest.size() >= 2 && IsSeparator(rest[0]) && IsSeparator(rest[1])) {
    rest = rest.substr(2);  // the server becomes the first folder
  } else if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    lead = rest.substr(0, 1);
    rest = rest.substr(2);
  }
  const std::string invalid = archive::FormatText(Es("Nombre no válido en el paquete: \"%s\""), {name});
  for (const std::string& part : Components(rest)) {
    if (Climbs(part))
      throw Exception(archive::FormatText(Es("El nombre \"%s\" sale de la carpeta de destino: no se extrae"), {name}));
    if (IsDeviceName(part) || HasInvalidCharacter(part)) throw Exception(invalid);
  }
  // The extractor appends the text after the last backslash; a slash there would name
  // folders that nobody creates.
  if (os::ExtractFileName(rest).find('/') != std::string::npos) throw Exception(invalid);

  std::string folder = os::AddBackslash(root);
  if (!lead.empty()) folder += lead + "\\";
  std::vector<std::string> parts = Components(os::ExtractFilePath(rest));
  for (const std::string& part : parts)
    if (part != ".") folder += part + "\\";
  return folder;
}
