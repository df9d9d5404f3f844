/*
 * Maps a stored entry name to the folder it will be extracted into, after refusing names that
 * would climb out of the destination or that the engine would not write.
 */
#include "tools/quorpack/contained_path.h"

#include <cctype>
#include <vector>

#include "archive/entry_names.h"
#include "archive/messages.h"
#include "os/errors.h"
#include "os/path.h"
#include "os/text.h"

namespace quorpack {

namespace {

constexpr char kSeparators[] = "\\/";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string ContainedFolder(const std::string& root, const std::string& name) {
  std::string rest = name, lead;
  // A name like "\\srv\share\a.txt" loses its two leading separators and becomes
  // "srv\share\a.txt". A name like "C:\dir\a.txt" keeps "C" as lead and goes on with "\dir\a.txt".
  if (rest.size() >= 2 && IsSeparator(rest[0]) && IsSeparator(rest[1])) {
    rest = rest.substr(2);  // the server becomes the first folder
  } else if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    lead = rest.substr(0, 1);
    rest = rest.substr(2);
  }
  // The climb check looks at the name with its prefix removed, while the writability check looks
  // at the full stored name.
  if (os::AnyComponentClimbs(rest, kSeparators))
    throw EUnsafeName(archive::FormatText(Es("El nombre \"%s\" sale de la carpeta de destino: no se extrae"), {name}));
  if (!archive::IsWritableEntryName(name))
    throw EUnsafeName(archive::FormatText(Es("Nombre no válido en el paquete: \"%s\""), {name}));

  std::string folder = os::AddBackslash(root);
  if (!lead.empty()) folder += lead + "\\";
  // Only the folder part of the name is used, each component followed by a backslash: root
  // "D:\out" and name "\\srv\share\a.txt" give "D:\out\srv\share\".
  for (const std::string& part : os::PathComponents(os::ExtractFilePath(rest), kSeparators)) folder += part + "\\";
  return folder;
}

}  // namespace quorpack
