/*
 * Inspects the entries of a folder being packed on POSIX systems without following them. lstat
 * gives each entry's kind and its device-and-inode identity. For a symbolic link, realpath
 * resolves the whole chain so that a second lstat can describe the final target. Paths cross in
 * the program's form (code page 1252, backslashes) and are converted both ways.
 */
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "os/text.h"
#include "tools/quorpack/source_entry.h"

namespace quorpack {

namespace {

// The system's form of a program path (code page 1252, backslashes) and back.
std::string Native(const std::string& path) {
  std::string slashed = path;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  return os::Utf8FromCp1252(slashed);
}

std::string Program(const std::string& native) {
  std::string path = os::Cp1252FromUtf8(native);
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

SourceKind KindOf(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return SourceKind::File;
  if (S_ISDIR(st.st_mode)) return SourceKind::Folder;
  if (S_ISLNK(st.st_mode)) return SourceKind::Link;
  return SourceKind::Other;
}

os::FileIdentity IdentityOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

}  // namespace

std::string ResolvedSourcePath(const std::string& path) {
  char resolved[PATH_MAX];
  // realpath resolves every link on the way, so the lstat of its result describes the target
  // itself rather than another link; any failure, a broken link or a loop included, gives an empty
  // path.
  if (!realpath(Native(path).c_str(), resolved)) return std::string();
  return Program(resolved);
}

SourceEntry InspectSourceEntry(const std::string& path) {
  SourceEntry entry;
  struct stat st {};
  // A failed lstat returns the default entry, whose Kind is Missing.
  if (lstat(Native(path).c_str(), &st) != 0) return entry;
  entry.Kind = KindOf(st);
  entry.Identity = IdentityOf(st);
  if (entry.Kind != SourceKind::Link) return entry;
  entry.Target = ResolvedSourcePath(path);
  struct stat target {};
  // A link that does not resolve keeps TargetKind Missing and the identity of the link itself.
  if (entry.Target.empty() || lstat(Native(entry.Target).c_str(), &target) != 0) return entry;
  entry.TargetKind = KindOf(target);
  entry.Identity = IdentityOf(target);
  return entry;
}

}  // namespace quorpack
