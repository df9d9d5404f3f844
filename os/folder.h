// A folder held open and walked into level by level, so that files are created, looked
// at, replaced and deleted in it by name without following a symbolic link, junction or
// other reparse point that someone placed on the way or at the name itself (RAII).
// POSIX holds a descriptor of the folder and works relative to it (openat and friends,
// O_NOFOLLOW). Windows holds a handle on every level entered, without delete sharing, so
// that no level can be renamed or replaced while the folder is held (Wine does not
// enforce that for folders), and refuses any level or name carrying the reparse-point
// attribute. Names are one level each (code page 1252, no separator, not "." or "..";
// on Windows no ':' and no trailing dot or space, which only path strings drop).
// Failures return false and leave their code in LastError(): 2 a missing name, 3 a
// missing folder, 5 access denied (a read-only file replaced or deleted, a folder where a
// file must be replaced), 80 CreateNew on an existing name, 123 a name that is not one
// level, 267 a level that is not a folder, 681 a level that is a link, junction or
// reparse point where links are refused, 1142 a file with more than one name.
// Below the root nothing is looked up by a path string: POSIX works relative to the
// folder's descriptor, Windows relative to its handle (the native calls' root directory),
// and renames and deletes go through the handle of the file itself.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "os/file.h"

namespace os {

enum class Links {
  Follow,  // an existing level is taken as the system resolves it
  Refuse,  // a link, junction or reparse point at the level fails (681)
};

// What a name in a folder is, the name itself looked at (a link is never followed).
enum class EntryKind {
  None,    // nothing of that name
  File,    // a regular file
  Folder,  // a folder (not a link to one)
  Other,   // a link, junction or other reparse point, a FIFO, a device, a socket
};

// The identity of a file: two names with equal identities are the same file (hard links
// included). Volume and index: the device and inode on POSIX, the volume serial number
// and file index on Windows.
struct FileIdentity {
  uint64_t Volume = 0;
  uint64_t Index = 0;
  bool operator==(const FileIdentity& other) const { return Volume == other.Volume && Index == other.Index; }
};

// The identity of the file Path names, links followed; false when it cannot be read.
bool GetFileIdentity(const std::string& path, FileIdentity& identity);

// Whether two names of one folder name the same entry: without regard to case on
// Windows, byte for byte on POSIX.
bool SameName(const std::string& a, const std::string& b);

class Folder {
 public:
  Folder() = default;
  ~Folder();
  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // Opens a root ("C:\", "\\server\share\", "\" on POSIX) as the system resolves it.
  // A held folder is released first.
  bool OpenRoot(const std::string& root);
  // Opens the folder Path (made absolute), its root first and then every level, creating
  // the levels that are missing; existing levels are entered as Links says.
  bool OpenPath(const std::string& path, Links links);
  // Goes down into the level Name of this folder, creating it when it is missing. With
  // Links::Refuse an existing link, junction or reparse point there fails (681) and the
  // folder stays where it was. A level created here is entered as with Links::Refuse.
  bool Enter(const std::string& name, Links links);
  bool IsOpen() const;
  // The folder's path as it was walked, with a trailing backslash.
  const std::string& Path() const { return path_; }

  // The kind of Name and, for a file, its identity. A name that exists but cannot be
  // looked at, or is not one level, is Other.
  EntryKind Kind(const std::string& name, FileIdentity* identity = nullptr) const;
  // Creates the new file Name for reading and writing (writes by others denied): never an
  // existing entry, never through a link (80 when the name exists). The file's errors
  // name ShownPath (the file it is written for).
  bool CreateNew(const std::string& name, File& file, const std::string& shownPath) const;
  // Opens the existing regular file Name for reading; a link or anything but a file fails.
  bool OpenRead(const std::string& name, File& file) const;
  // Opens it for reading and writing, writes by others denied, as OpenRead does; the
  // file's errors name ShownPath.
  bool OpenReadWrite(const std::string& name, File& file, const std::string& shownPath) const;
  // Renames From over To (both in this folder), replacing a file To atomically; a
  // read-only or in-use To fails (5 or 32) as on Windows, and so does a folder.
  bool Replace(const std::string& from, const std::string& to) const;
  // Replace for a file still open: File holds From, as CreateNew opened it. File is
  // closed when this returns, renamed or not, and a failed close throws as File::Close
  // does. Windows renames through File's own handle and closes it after: its close says
  // nothing of the data, and the name is not opened again. POSIX closes it first: a close
  // there may report written data lost, which must never reach To.
  bool CloseAndReplace(File& file, const std::string& from, const std::string& to) const;
  // Renames the file From to the free name To (both in this folder): never replaces an
  // entry (80 when To exists). A read-only From is renamed as any other; a folder (5), a
  // link (681) or anything else that is not a file is not.
  bool Rename(const std::string& from, const std::string& to) const;
  // Files written now and renamed later (CloseAndRename) stay open on Windows until then,
  // without delete sharing: nobody can move, replace or delete one meanwhile, and it is
  // renamed through its own handle, never looked up again. POSIX closes them at once
  // (descriptors are few) and renames by name.
#ifdef _WIN32
  static constexpr bool kHoldsFilesToRename = true;
#else
  static constexpr bool kHoldsFilesToRename = false;
#endif
  // Rename for a file that File may still hold, as CreateNew opened it (see above). File
  // is closed when this returns, renamed or not.
  bool CloseAndRename(File& file, const std::string& from, const std::string& to) const;
  // Makes the names changed in this folder so far durable (POSIX: fsync of the folder;
  // Windows keeps its own journal of names: nothing to do there).
  bool Flush() const;
  // Makes everything written on this folder's volume so far durable, in one call: POSIX
  // syncfs; Windows FlushFileBuffers on the volume itself, which only an administrator
  // may open for writing and not every file system flushes (false then).
  bool FlushVolume() const;
  // Whether FlushVolume works here; where it does not, files are flushed one by one
  // (File::Flush). Always on POSIX; Windows finds out by flushing the volume once.
  bool CanFlushVolume() const;
  // Deletes the file Name; a read-only file fails (5) as on Windows. Windows deletes
  // through the handle and refuses a name that leads elsewhere (681).
  bool Delete(const std::string& name) const;
  // Attributes of the file Name, never through a link (see os/fs.h for their POSIX form).
  uint32_t GetAttributes(const std::string& name) const;
  // Sets them through a handle of the name itself, looked at first: a link fails (681),
  // and so does a file with more than one name (1142), whose attributes are its other
  // names' too; a FIFO or device fails (5 on POSIX).
  bool SetAttributes(const std::string& name, uint32_t attributes) const;
  // Sets the last-write time of the entry Name, a file or a folder (UTC file time, see
  // File::SetLastWriteTime), never through a link (5 for a link or anything else).
  bool SetLastWriteTime(const std::string& name, int64_t fileTimeUtc) const;

 private:
  void Release();
  bool OpenExisting(const std::string& name, bool write, File& file, const std::string& shownPath) const;
  std::string path_;
  std::vector<intptr_t> handles_;  // POSIX: the folder's descriptor; Windows: every level
};

}  // namespace os
