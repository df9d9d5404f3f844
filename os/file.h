// A file opened with access and share modes (RAII). Reads and writes are exact or throw:
// a short read is EReadError, a failed write or close is EWriteError.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "os/errors.h"

namespace os {

enum class Access { Read, Write, ReadWrite };
// What others may do while the file is open (Windows share modes; advisory on POSIX).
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
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens Path (code page 1252, backslashes or slashes). On failure returns false and
  // leaves the error code in LastError().
  bool Open(const std::string& path, Access access, Share share, Disposition disposition);
  bool IsOpen() const;
  // Releases the handle; throws EWriteError when the system reports a failed close of a
  // file that was written.
  void Close();

  // Reads up to Count bytes; returns the number read (0 at end of file). Throws on error.
  size_t Read(void* buffer, size_t count);
  // Reads exactly Count bytes or throws EReadError.
  void ReadExact(void* buffer, size_t count);
  // Writes all Count bytes or throws EWriteError (disk full included).
  void Write(const void* buffer, size_t count);
  int64_t Seek(int64_t offset, Whence whence);
  int64_t Position();
  int64_t Size();
  // Sets the last-write time (UTC, 100-ns units since 1601-01-01). Throws on failure.
  void SetLastWriteTime(int64_t fileTimeUtc);

  const std::string& Path() const { return path_; }

 private:
  intptr_t handle_ = -1;
  bool written_ = false;
  std::string path_;
};

}  // namespace os
