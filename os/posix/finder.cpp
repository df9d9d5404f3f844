// Find first/next on POSIX: the folder is read with readdir and the names are matched
// with Windows' wildcard rules.
#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>

#include "os/fs.h"
#include "os/path.h"
#include "os/posix/native.h"
#include "os/system.h"
#include "os/text.h"

namespace os {

namespace {

// "*" any run, "?" any one character, no regard to case (code page 1252 rules).
bool WildcardMatch(const std::string& name, const std::string& pattern) {
  // Backtracking match. StarP is the last '*' seen and StarN the name position where it began. On
  // a mismatch the star takes one more character, and matching resumes just after it. Example:
  // name "AB.TMP" with pattern "*.TMP" fails "A" and then "B" against ".", so the star grows to
  // "AB" and ".TMP" then matches.
  size_t n = 0, p = 0, starP = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Stars left at the end of the pattern match the empty rest, so "A*" matches "A".
  return p == pattern.size();
}

}  // namespace

// Dir is null once the search has ended or the folder could not be opened. Found records whether
// any entry matched, which picks the error given at the end.
struct Finder::Impl {
  DIR* dir = nullptr;
  std::string nativeFolder;
  std::string pattern;  // upper case
  bool found = false;
};

Finder::Finder(const std::string& mask) : impl_(new Impl) {
  const std::string program = posix::ProgramPath(posix::NativePath(mask));  // backslashes
  const std::string folder = ExtractFilePath(program);
  impl_->pattern = UpperLocale(ExtractFileName(program));
  if (impl_->pattern == "*.*") impl_->pattern = "*";  // Windows: every name, dot or not
  impl_->nativeFolder = folder.empty() ? "." : posix::NativePath(folder);
  impl_->dir = opendir(impl_->nativeFolder.c_str());
  if (!impl_->dir) posix::SetLastErrorFromErrno(errno, impl_->nativeFolder + "/*");
}

Finder::~Finder() {
  if (impl_->dir) closedir(impl_->dir);
  delete impl_;
}

bool Finder::Next(FindData& out) {
  if (!impl_->dir) return false;
  while (const dirent* entry = readdir(impl_->dir)) {
    const std::string native = entry->d_name;
    if (native == "." || native == "..") continue;
    const std::string name = posix::ProgramPath(native);
    if (!WildcardMatch(UpperLocale(name), impl_->pattern)) continue;
    const std::string full = impl_->nativeFolder + "/" + native;
    struct stat st {};
    // Stat follows a link, so a dangling link fails it and is described by lstat instead. An entry
    // that fails both has gone since readdir listed it.
    if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0) continue;  // gone
    out.Name = name;
    out.SystemName = native;
    out.Attributes = posix::AttributesOf(st, native);
    out.Size = S_ISDIR(st.st_mode) ? 0 : st.st_size;
    out.LastWriteUtc = posix::FileTimeFromTimespec(st.st_mtim);
    impl_->found = true;
    return true;
  }
  // At the end this gives 18 when something matched and 2 when nothing did. The folder is closed,
  // so later calls return false at once and leave LastError as it is.
  SetLastError(impl_->found ? kErrorNoMoreFiles : kErrorFileNotFound);
  closedir(impl_->dir);
  impl_->dir = nullptr;
  return false;
}

}  // namespace os
