// Windows path arithmetic on code page 1252 text (portable: the same rules on every
// platform, since archive names and the installer's folders are Windows paths).
#pragma once
#include <string>
#include <vector>

namespace os {

// Appends "\" to a non-empty path that does not end in one; the empty path stays empty.
std::string AddBackslash(const std::string& path);
// Everything up to and including the last "\" or ":" (empty when there is none).
std::string ExtractFilePath(const std::string& path);
// The text after the last "\" or ":".
std::string ExtractFileName(const std::string& path);
// "C:" for a drive path, "\\server\share" for a network path, empty otherwise.
std::string ExtractFileDrive(const std::string& path);
// "\\server\share" when Path starts with a network prefix that names both a server and a
// share; empty otherwise (a drive path, "\\server" alone, "\\\share", "\\server\\").
std::string ShareRoot(const std::string& path);
// The extension with its dot (".EXE"), empty when there is none.
std::string ExtractFileExt(const std::string& path);
// A name component of dots and blanks only (".", "..", "...", ". ", "  "): ".." climbs,
// and Windows trims trailing dots and blanks, so the others climb or vanish. False for
// the empty component.
bool IsDotsAndBlanksOnly(const std::string& component);
// The names between the separators (any character of Separators) of Path, in order,
// empty ones left out: "a\\b\" gives "a", "b".
std::vector<std::string> PathComponents(const std::string& path, const char* separators = "\\");
// True when a component of Path (split at Separators) is dots and blanks only.
bool AnyComponentClimbs(const std::string& path, const char* separators = "\\");
// The levels of an absolute path: its root ("C:\", "\\server\share\" or "\"), then every
// name below it; empty for the empty path.
std::vector<std::string> PathLevels(const std::string& path);

}  // namespace os
