/*
 * Looks up a package's row in the fixed shortcut table and finds the program group folder.
 * GetProgramGroupFolder moves an unaccented group folder to the accented name. It creates the
 * folder when it is missing and returns it with a trailing backslash.
 */
#include "env/shortcuts.h"

#include "env/file_ops.h"
#include "os/errors.h"
#include "os/fs.h"
#include "os/path.h"
#include "os/system.h"
#include "os/text.h"

namespace env {

std::string ShortcutDescription() {
  return Es("Los Programas Quor están especialmente diseñados para no causar ningún daño a la capa de ozono");
}

const PackageShortcut* FindPackageShortcut(const std::string& targetModule) {
  static const PackageShortcut kTable[] = {
      {"RURAR", "RurarQuor.lnk", "Programa\\RURAR.EXE", "RurarQuor", true},
      {"SOCBIZ", "SocBizkaiaQuor.lnk", "Programa\\IMPBIZ.EXE", "Sociedades Bizkaia Quor", false},
      {"SOCEST", "SocEstadoQuor.lnk", "Programa\\IMPEST.EXE", "Sociedades Estatal Quor", false},
  };
  // Only the argument is upper-cased, so the table's module names must already be upper case.
  std::string module = os::UpperAscii(targetModule);
  for (const PackageShortcut& row : kTable)
    if (module == row.TargetModule) return &row;
  return nullptr;
}

std::string GetProgramGroupFolder(const std::string& programMenuRoot) {
  // Without a root the group would land in the current folder: there is no group then.
  if (programMenuRoot.empty()) return std::string();
  const std::string root = os::AddBackslash(programMenuRoot);
  const std::string unaccented = root + "Quor Soluciones Tecnicas";
  const std::string group = root + Es("Quor Soluciones Técnicas");
  // Renames only when the accented folder does not exist yet, so an existing group is never
  // replaced.
  if (os::EntryExists(unaccented) && !os::EntryExists(group)) RenameFileChecked(unaccented, group, false);
  // Failure throws with the group path; success and an existing folder both fall through.
  if (!os::EntryExists(group) && !os::CreateDir(group)) os::RaiseLastOsError(group);
  return os::AddBackslash(group);
}

}  // namespace env
