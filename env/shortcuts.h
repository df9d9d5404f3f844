// The shortcuts of an installed package: shell links on the desktop and in the product
// line's program group, and the internet shortcut to the line's web site.
#pragma once
#include <functional>
#include <string>

namespace env {

// The product line's web site, written into the group's "WebQuor.URL".
inline constexpr char kWebAddress[] = "http://www.quor.es/";

// The description every shell link of the product line carries.
std::string ShortcutDescription();

// Writes <Folder><Name>.lnk to Target, whose own folder becomes the working folder; an
// existing file is replaced. Throws when the shell-link object is unavailable; a link
// that cannot be written is skipped, told only by the false result.
bool CreateShellLink(const std::string& target, const std::string& name, const std::string& folder);
// Writes section "InternetShortcut", key "URL" of File; false when it cannot be written.
bool CreateInternetShortcut(const std::string& file, const std::string& address);

// "Quor Soluciones Técnicas" under the program-menu root, with a trailing backslash; the
// unaccented folder of earlier installers is moved to that name, and the folder is created
// when missing (throws with the system's text and the path when it cannot be). Empty when
// the root is unknown.
std::string GetProgramGroupFolder();
std::string GetProgramGroupFolder(const std::string& programMenuRoot);

// One row of the package shortcut table.
struct PackageShortcut {
  const char* TargetModule;     // as the archive header names it, upper case
  const char* SuppressingFile;  // a desktop file that stops the shortcuts being written
  const char* Target;           // under the installation folder
  const char* Name;             // the shortcut's name, without ".lnk"
  bool WebShortcut;             // the group's "WebQuor.URL", and "Rurar Quor Win.lnk" removed
};
// The row of a target module (compared in upper case), nullptr for modules without shortcuts.
const PackageShortcut* FindPackageShortcut(const std::string& targetModule);

// Where a package's shortcuts go; each is asked afresh at every use.
struct ShortcutPlaces {
  std::function<std::string()> Desktop;          // the user's desktop folder
  std::function<std::string()> ProgramMenuRoot;  // the root of the program group
};
ShortcutPlaces SystemShortcutPlaces();

// Writes the shortcuts of the package whose archive names TargetModule, to the program
// installed under InstallFolderText (made absolute against the current folder).
void CreatePackageShortcuts(const std::string& targetModule, const std::string& installFolderText);
void CreatePackageShortcuts(const std::string& targetModule, const std::string& installFolderText,
                            const ShortcutPlaces& places);

}  // namespace env
