/*
 * Reads a manifest line by line into a PackageManifest. Blank and comment lines are skipped, and a
 * single [codes] section switches from header keys to "pattern = code" lines. Each text is
 * converted to code page 1252, and any refusal throws an Exception that names the line. Install
 * codes are checked only once the whole text has been read, because any-code may appear after the
 * codes it excuses. CodeFor and ManifestWarnings then apply the result to stored paths through
 * WildcardMatch.
 */
#include "tools/quorpack/manifest.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <map>

#include "archive/format.h"
#include "archive/install_codes.h"
#include "os/datetime.h"
#include "os/errors.h"
#include "os/path.h"
#include "os/text.h"
#include "tools/quorpack/printable.h"

namespace quorpack {

namespace {

using archive::kUpdatePackageMarker;

// Strips spaces, tabs and carriage returns from both ends, so CRLF files parse like LF ones; a
// line that is all blanks becomes empty.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

[[noreturn]] void Fail(int line, const std::string& what) {
  throw Exception(Es("Manifiesto, línea ") + std::to_string(line) + ": " + what);
}

// Manifest text in code page 1252; a character the code page lacks is refused.
std::string Text1252(int line, const std::string& value, const std::string& what) {
  // A nonzero result is the first character code page 1252 lacks; the value is refused before
  // conversion instead of being converted lossily.
  if (const char32_t c = os::FirstCharacterOutsideCp1252(value))
    Fail(line, what + " tiene " + CharacterName(c) + Es(", que falta en la página de códigos 1252 de los paquetes"));
  return os::Cp1252FromUtf8(value);
}

std::string Limited(int line, const std::string& value, size_t limit, const char* key) {
  std::string text = Text1252(line, value, key);
  // The limit is counted after conversion, one byte per character, so "é" counts once even though
  // it takes two bytes in UTF-8.
  if (text.size() > limit)
    Fail(line, std::string(key) + Es(": como máximo ") + std::to_string(limit) + Es(" caracteres"));
  return text;
}

char InstallCode(int line, const std::string& value) {
  std::string text = Text1252(line, value, Es("el código de instalación"));
  // Exactly one character after conversion: an empty value or "PX" is refused.
  if (text.size() != 1) Fail(line, Es("el código de instalación es un solo carácter"));
  return text[0];
}

bool KnownCode(char code) {
  // R, the stored-place code, is accepted alongside every code in the installer's table.
  return code == archive::kStoredPlaceCode || archive::FindInstallCode(static_cast<uint8_t>(code));
}

// Codes are compared exactly by the installer: one it does not know is refused, with the
// upper-case letter it probably means.
void CheckCode(int line, char code) {
  if (KnownCode(code)) return;
  // A hint is built from the upper-case form: "i" suggests "I", while a code whose upper case is
  // also unknown points to any-code instead.
  const char upper = os::UpperAscii(std::string(1, code))[0];
  std::string text = Es("el código de instalación \"") + code +
                     Es("\" no es del instalador (P, X, N, F, I, 1 a 6, o R: su ruta guardada)");
  text += KnownCode(upper) ? Es("; ¿quería decir \"") + upper + "\"?" : Es("; any-code = yes lo admite");
  Fail(line, text);
}

void ParseDate(int line, const std::string& value, PackageManifest& m) {
  int y = 0, mo = 0, d = 0;
  char tail = 0;
  // The trailing %c makes sscanf return 4 when anything follows the day, so "2013-01-21x" is
  // refused. Only ranges are checked here; whether the day exists in that month is checked next.
  if (std::sscanf(value.c_str(), "%4d-%2d-%2d%c", &y, &mo, &d, &tail) != 3 || y < archive::kFirstProgramYear ||
      y > archive::kLastProgramYear || mo < 1 || mo > 12 || d < 1 || d > 31)
    Fail(line, Es("la fecha se escribe AAAA-MM-DD, entre 1980-01-01 y 2107-12-31"));
  // A day the month does not have (2013-02-31) would be announced as it stands.
  os::TDateTime ignored = 0;
  // EncodeDateTime is used only as a validity test, for example to refuse 2013-02-31; its result
  // is discarded.
  if (!os::EncodeDateTime(os::DateTimeParts{y, mo, d}, ignored)) Fail(line, Es("la fecha ") + value + Es(" no existe"));
  m.Year = y;
  m.Month = mo;
  m.Day = d;
  m.DateGiven = true;
}

int32_t ParseArchiveId(int line, const std::string& value) {
  char* end = nullptr;
  const long long id = std::strtoll(value.c_str(), &end, 10);
  // The first character must be a digit because strtoll on its own would accept " 5" or "+5"; end
  // must reach the terminator. Zero is refused because 0 means "derive from the content".
  if (value.empty() || *end != '\0' || !std::isdigit(static_cast<unsigned char>(value[0])) || id < 1 || id > INT32_MAX)
    Fail(line, Es("archive-id es un número entre 1 y 2147483647"));
  return static_cast<int32_t>(id);
}

double ParseVersion(int line, const std::string& value) {
  char* end = nullptr;
  double v = std::strtod(value.c_str(), &end);
  // The negated range test also refuses NaN, since every comparison with NaN is false, and strtod
  // accepts "nan" as input.
  if (value.empty() || *end != '\0' || !(v >= 0 && v < 1e9)) Fail(line, Es("versión no válida: ") + value);
  return v;
}

// Each known key overwrites its field, so a repeated key keeps its last value; an unknown key
// throws.
void SetKey(int line, const std::string& key, const std::string& value, PackageManifest& m) {
  if (key == "program-code")
    m.ProgramCode = Limited(line, value, 17, "program-code");
  else if (key == "version")
    m.ProgramVersion = ParseVersion(line, value);
  else if (key == "update") {
    if (value == "yes")
      m.UpdateMarker = kUpdatePackageMarker;
    else if (value == "no")
      m.UpdateMarker = 0;
    else
      Fail(line, Es("update vale yes o no"));
  } else if (key == "date")
    ParseDate(line, value, m);
  else if (key == "archive-id")
    m.ArchiveId = ParseArchiveId(line, value);
  else if (key == "package-code")
    m.PackageCode = Limited(line, value, 20, "package-code");
  else if (key == "target-module")
    m.TargetModule = Limited(line, value, 20, "target-module");
  else if (key == "comment")
    m.Comment = Limited(line, value, 65535, "comment");
  else if (key == "default-code") {
    m.DefaultCode = InstallCode(line, value);
    // The line is kept so that CheckCode can name it later. Without default-code it stays 0, and
    // the default R passes the check.
    m.DefaultCodeLine = line;
  } else if (key == "any-code") {
    if (value == "yes")
      m.AnyCode = true;
    else if (value == "no")
      m.AnyCode = false;
    else
      Fail(line, Es("any-code vale yes o no"));
  } else {
    Fail(line, Es("clave desconocida: ") + key);
  }
}

}  // namespace

// Matches with backtracking to the last '*' seen. On a mismatch, that star absorbs one more text
// character and matching resumes just after it. Example: "*.EXE" against "A.B.EXE" first fails at
// 'A' and then at 'B', then matches ".EXE" from position 3. Case folding covers ASCII a-z only.
bool WildcardMatch(const std::string& pattern, const std::string& text) {
  auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
  size_t p = 0, t = 0, star = std::string::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {  // a wildcard even against a '*' in the text
      star = p++;
      mark = t;
    } else if (p < pattern.size() && (pattern[p] == '?' || up(pattern[p]) == up(text[t]))) {
      ++p;
      ++t;
    } else if (star != std::string::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Patterns are tried in file order and the first match wins; a path that no pattern matches gets
// DefaultCode.
char PackageManifest::CodeFor(const std::string& storedPath) const {
  for (const CodeLine& c : Codes)
    if (WildcardMatch(c.Pattern, storedPath)) return c.Code;
  return DefaultCode;
}

std::vector<std::string> ManifestWarnings(const PackageManifest& manifest,
                                          const std::vector<std::string>& storedPaths) {
  std::vector<std::string> warnings;
  for (const PackageManifest::CodeLine& c : manifest.Codes) {
    bool matches = false;
    // Every stored path counts as a match, folder entries included.
    for (const std::string& path : storedPaths) matches = matches || WildcardMatch(c.Pattern, path);
    if (!matches)
      warnings.push_back(Es("manifiesto, línea ") + std::to_string(c.Line) + Es(": el patrón \"") + c.Pattern +
                         Es("\" no coincide con ningún archivo"));
  }
  // Configured folder and upper-cased file name -> the first path sent there.
  std::map<std::pair<archive::InstallTarget, std::string>, std::string> sent;
  for (const std::string& path : storedPaths) {
    // Folder entries end in a backslash and are skipped.
    if (!path.empty() && path.back() == '\\') continue;  // a folder entry
    const archive::InstallCodeRow* code = archive::FindInstallCode(static_cast<uint8_t>(manifest.CodeFor(path)));
    // Codes outside the table (let through by any-code) and the Proposed folder are skipped. Only
    // configured folders keep just the file name.
    if (!code || code->Folder == archive::InstallTarget::Proposed) continue;
    const std::string name = os::ExtractFileName(path);
    // The key pairs the folder with the upper-cased name, so "a.exe" and "A.EXE" collide. On a
    // collision, emplace keeps the first path and returns it.
    const auto [first, added] = sent.emplace(std::make_pair(code->Folder, os::UpperLocale(name)), path);
    if (!added)
      warnings.push_back(Es("\"") + first->second + Es("\" y \"") + path +
                         Es("\" van a la misma carpeta configurada (") + code->FolderKey +
                         Es(") con el mismo nombre, ") + name + Es(": uno ocupa el lugar del otro"));
  }
  return warnings;
}

PackageManifest ParseManifest(const std::string& utf8Text) {
  PackageManifest m;
  bool inCodes = false;
  int lineNo = 0;
  size_t pos = 0;
  // The test uses <= so that a last line without a newline is still read. Setting pos to end+1
  // moves it past the size and ends the loop.
  while (pos <= utf8Text.size()) {
    size_t end = utf8Text.find('\n', pos);
    if (end == std::string::npos) end = utf8Text.size();
    std::string line = Trim(utf8Text.substr(pos, end - pos));
    pos = end + 1;
    ++lineNo;
    if (lineNo == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line = Trim(line.substr(3));
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    // Any line that starts with '[' is a section header, and only [codes] is accepted. There is no
    // way back to header keys, and repeating [codes] is harmless.
    if (line.front() == '[') {
      if (line != "[codes]") Fail(lineNo, Es("sección desconocida: ") + line);
      inCodes = true;
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos) Fail(lineNo, Es("se esperaba clave = valor"));
    // The line splits at its first '=', so a value may itself contain '='. In the codes section,
    // the key is the pattern.
    std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
    if (key.empty()) Fail(lineNo, Es("falta la clave"));
    if (inCodes) {
      std::string pattern = Text1252(lineNo, key, Es("el patrón"));
      // Slashes become backslashes so that patterns compare against stored paths as they are
      // stored.
      for (char& c : pattern)
        if (c == '/') c = '\\';
      m.Codes.push_back({pattern, InstallCode(lineNo, value), lineNo});
    } else {
      SetKey(lineNo, key, value, m);
    }
  }
  // Checked after the whole text, because any-code may be set anywhere, including after the codes
  // it lets through.
  if (!m.AnyCode) {
    CheckCode(m.DefaultCodeLine, m.DefaultCode);
    for (const PackageManifest::CodeLine& c : m.Codes) CheckCode(c.Line, c.Code);
  }
  return m;
}

}  // namespace quorpack
