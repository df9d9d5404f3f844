// The archive file being read: a file opened for reading (writes by others denied), the
// archive start inside it and the current position. Reads are exact and a seek never
// goes past the end of the file: both fail with the stream's read error. Small reads (the
// catalogue's fields, small blocks) are served from a read-ahead buffer, so that a
// package of many small files costs one system call per buffer rather than several per
// entry; a read as large as the buffer goes straight to the file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "os/file.h"
#include "os/sha256.h"

namespace archive {

class ArchiveStream {
 public:
  // False with the system's error code in os::LastError() when the file cannot be opened.
  bool Open(const std::string& path);
  // Reads from File, which is open for reading (a file this program just wrote), from its
  // start: its name is not opened again.
  void Adopt(os::File file);
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }
  const std::string& Path() const { return file_.Path(); }

  // The archive start S: offsets in the archive are counted from here.
  int64_t Start() const { return start_; }
  void SetStart(int64_t start) { start_ = start; }
  int64_t Position() const { return position_; }
  int64_t Size() const { return size_; }
  int64_t Remaining() const { return size_ - position_; }

  void Read(void* buffer, size_t count);
  void SeekTo(int64_t position);
  void Skip(int64_t count) { SeekTo(position_ + count); }

  // The SHA-256 of the whole file, read through the open handle; the position stays.
  os::Sha256Digest Digest();

  // The read error of this stream (the system's text for the end of file and the path).
  [[noreturn]] void ThrowReadError() const;

 private:
  static constexpr size_t kBufferSize = 64 * 1024;
  void Forget() { bufferStart_ = bufferEnd_ = 0; }
  size_t TakeBuffered(uint8_t* out, size_t count);

  os::File file_;
  int64_t start_ = 0;
  int64_t position_ = 0;
  int64_t size_ = 0;
  // Bytes of the file read ahead: buffer_[bufferStart_, bufferEnd_) are the file's bytes
  // from position_ on; the file's own position is at their end.
  std::vector<uint8_t> buffer_;
  size_t bufferStart_ = 0;
  size_t bufferEnd_ = 0;
};

}  // namespace archive
