// Files and folders by name: attributes, times, find, create, delete, rename, drives.
// Names are code page 1252 with backslashes (slashes accepted). Names handed back (find,
// folders) use backslashes on every platform. On POSIX backslashes become slashes and
// code page 1252 becomes UTF-8 at the system boundary; a UTF-8 name without a code page
// 1252 form comes back with '?' in place of the missing characters.
// Failures leave their code in LastError() (os/system.h).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace os {

// Windows file attribute bits, the archive's and the program's vocabulary everywhere.
enum : uint32_t {
  faReadOnly = 0x01,
  faHidden = 0x02,
  faSysFile = 0x04,
  faVolumeId = 0x08,
  faDirectory = 0x10,
  faArchive = 0x20,
  faNormal = 0x80,
};
constexpr uint32_t kInvalidAttributes = 0xFFFFFFFF;

// GetFileAttributes semantics: kInvalidAttributes when the entry cannot be read.
// On POSIX: faDirectory from the mode; faReadOnly when every write bit is clear;
// faHidden for a name that starts with "."; faArchive on every file that is not a
// folder; faSysFile and faVolumeId never. SetAttributes there changes only the write
// bits (faReadOnly clears all of them, no faReadOnly restores the owner's); the other
// bits are accepted and ignored. The read-only attribute is honoured as on Windows:
// a read-only file cannot be opened for writing nor deleted (error 5), even by root.
uint32_t GetAttributes(const std::string& path);
bool SetAttributes(const std::string& path, uint32_t attributes);

bool FileExists(const std::string& path);       // a file, not a folder
bool DirectoryExists(const std::string& path);  // a folder
bool EntryExists(const std::string& path);      // anything of that name

// Test seam: Observer (none by default) is called with the name of every look-up by name
// (FileExists, DirectoryExists, EntryExists, FileAge) before the system is asked, so a
// test can tell which places a run looked at (a server named by a package, say).
using LookupObserver = std::function<void(const std::string& path)>;
void SetLookupObserver(LookupObserver observer);
void NotifyLookup(const std::string& path);  // called by those look-ups

bool CreateDir(const std::string& path);  // one level; 183 when it exists
// windows.h defines DeleteFile as DeleteFileW: the name is declared without the macro,
// and DeleteFileW forwards to it for code that sees the macro.
#pragma push_macro("DeleteFile")
#undef DeleteFile
bool DeleteFile(const std::string& path);  // files only (a folder fails with 5)
inline bool DeleteFileW(const std::string& path) { return DeleteFile(path); }
#pragma pop_macro("DeleteFile")
bool RemoveDir(const std::string& path);  // empty folders only (145 otherwise)

// How DiscardFile left a file it was asked to remove.
enum class Discard { Deleted, AtRestart, Left };
// Removes a file that is no longer needed (a temporary file), best-effort and without
// throwing: a few attempts a moment apart (a virus scanner may hold a new file for a
// while), then its deletion at the system's next start. A missing file counts as deleted.
Discard DiscardFile(const std::string& path);
// Asks the system to delete Path when it next starts: MoveFileEx with
// MOVEFILE_DELAY_UNTIL_REBOOT on Windows, which only an administrator may ask for (the
// installer runs as one). False when the system refused, and always on POSIX.
bool DeleteFileAtRestart(const std::string& path);
// Fails (ERROR_ALREADY_EXISTS) when NewName exists, as Windows' MoveFile does.
bool RenameFile(const std::string& oldName, const std::string& newName);

// Last-write time of any entry in UTC file-time units; false when it cannot be read.
bool GetLastWriteTime(const std::string& path, int64_t& fileTimeUtc);

// The temporary folder with a trailing backslash; empty when it cannot be obtained.
std::string TempFolder();
// Absolute form of Path against the current folder, "." and ".." resolved.
std::string ExpandFileName(const std::string& path);
std::string CurrentDir();  // without a trailing backslash (except a root)
// Path in upper case where names ignore case (Windows), unchanged where they do not
// (POSIX): one spelling of a name whatever case it was given in.
std::string CaseFoldedName(const std::string& path);

// Drives ("C:" or "C:\"). On POSIX there are no removable drives and the size is that of
// the file system holding the current folder.
bool IsRemovableDrive(const std::string& drive);
int64_t DriveSize(const std::string& drive);  // -1 when not ready
// The bytes this user may still write on the volume that holds Path (its nearest existing
// folder when Path itself is missing); -1 when it cannot be learnt.
int64_t FreeSpace(const std::string& path);
// Path made absolute, or its nearest folder on the way up that exists (the root at worst).
std::string NearestExistingFolder(const std::string& path);

// Find first/next with a mask ("C:\DIR\*.tmp"); RAII. "*" and "?" match as on Windows,
// without regard to case ("*.*" matches every name). Nothing found, or a missing
// folder, is the end of the search (LastError 18, 2 or 3).
struct FindData {
  std::string Name;  // name only
  // The name as the system spells it, in UTF-8 (POSIX: its bytes as they are), for
  // telling the user of a name that Name could not hold ('?' in place of a character).
  std::string SystemName;
  uint32_t Attributes = 0;
  int64_t Size = 0;
  int64_t LastWriteUtc = 0;
};
class Finder {
 public:
  explicit Finder(const std::string& mask);
  ~Finder();
  Finder(const Finder&) = delete;
  Finder& operator=(const Finder&) = delete;
  // Next entry ("." and ".." are left out); false at the end.
  bool Next(FindData& out);

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace os
