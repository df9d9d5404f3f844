// A file opened with access and share modes (RAII). Reads and writes are exact or throw:
// a short read is EReadError, a failed write or close is EWriteError; the texts are the
// system's text for the error followed by " (path)".
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "os/errors.h"

namespace os {

struct FileIdentity;

enum class Access { Read, Write, ReadWrite };
// What others may do while the file is open: Windows share modes. On POSIX they are
// advisory only (nothing is locked): a second open of the same file always succeeds.
enum class Share { None, Read, ReadWrite, DenyWrite = Read };
enum class Disposition {
  OpenExisting,  // fail when missing
  CreateAlways,  // create or truncate
  CreateNew,     // fail when it exists (never follows or reuses an existing entry)
  OpenAlways,    // open or create
};
enum class Whence { Begin, Current, End };

class File {
 public:
  File() = default;
  ~File();  // closes quietly; call Close() to learn whether the close succeeded
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens Path (code page 1252, backslashes or slashes). On failure returns false and
  // leaves the error code in LastError(): 2 missing file, 3 missing folder, 5 a folder
  // or a read-only file opened for writing (POSIX: also a FIFO, never waited on; 21 when
  // it is opened only for writing and nothing reads it), 32 a sharing violation, 80
  // CreateNew on an existing name. An open file is closed first.
  bool Open(const std::string& path, Access access, Share share, Disposition disposition);
  // Creates Path as CreateNew does, open for reading and writing, and private to the
  // user: mode 0600 on POSIX whatever the umask; on Windows shared with nobody while open,
  // with the permissions its folder passes on (the user's temporary folder grants them to
  // the user, the system and administrators only).
  bool CreatePrivate(const std::string& path);
  // Opens Path as Open does, never through a symbolic link, junction or other reparse
  // point at the name: such a name is refused (681), nothing created or opened through it.
  bool OpenNoFollow(const std::string& path, Access access, Share share, Disposition disposition);
  // OpenNoFollow for a file that must be the caller's own: also refused when the file has
  // more than one name (1142: hard links, whose other names would see every write).
  // Checked on the handle opened.
  bool OpenOwn(const std::string& path, Access access, Share share, Disposition disposition);
  // The identity of the open file (os/folder.h); false with LastError() set when it
  // cannot be read.
  bool GetIdentity(FileIdentity& identity) const;
  // A second handle of the same open file (same access and sharing; the file position is
  // shared with this one): the file stays open while either is. Throws EOSError.
  File Duplicate() const;
  bool IsOpen() const { return handle_ != -1; }
  // Releases the handle; throws EWriteError when the system reports a failed close of a
  // file that was written. The handle is released in every case.
  void Close();
  // Makes the data written so far durable (fsync, FlushFileBuffers): a power cut after it
  // returns cannot leave the file shorter or emptier than it is. Throws EWriteError.
  void Flush();
  // Flush for many files together (the open ones): Windows flushes them side by side on
  // the system's thread pool, so that the disk takes many in one write of its journal;
  // POSIX one after another. Waiting is called now and then until they are done. Returns
  // the index of a file whose flush failed, with LastError set, else the number of files.
  static size_t FlushAll(const std::vector<File*>& files, const std::function<void()>& waiting = nullptr);

  // Reads up to Count bytes; returns the number read (0 at end of file). Throws
  // EReadError on error.
  size_t Read(void* buffer, size_t count);
  // Reads exactly Count bytes or throws EReadError.
  void ReadExact(void* buffer, size_t count);
  // Writes all Count bytes or throws EWriteError (disk full included).
  void Write(const void* buffer, size_t count);
  // Throw EOSError on failure (a negative position, a handle that cannot seek).
  int64_t Seek(int64_t offset, Whence whence);
  int64_t Position();
  int64_t Size();
  // Sets the last-write time (UTC, 100-ns units since 1601-01-01). Throws EWriteError.
  void SetLastWriteTime(int64_t fileTimeUtc);
  // Sets the attributes through the open file, as SetAttributes (os/fs.h) does by name:
  // the kind bits (folder, volume) are ignored. Throws EWriteError.
  void SetAttributes(uint32_t attributes);
  // Both of the above (the time only when given), in one call on Windows.
  void SetLastWriteTimeAndAttributes(std::optional<int64_t> fileTimeUtc, uint32_t attributes);

  const std::string& Path() const { return path_; }

 private:
  friend class Folder;  // opens files relative to a folder it holds
  void Adopt(intptr_t handle, const std::string& path);
  intptr_t handle_ = -1;
  bool written_ = false;
  std::string path_;
};

}  // namespace os
