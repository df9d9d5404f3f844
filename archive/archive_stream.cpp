/*
 * Reads an archive file in order and by seeking, through a read-ahead buffer. position_ is the
 * logical offset, and the buffer holds the bytes that come just before the file's own position.
 * bufferStart_ marks the next byte to hand out, so a short read or a seek within the buffer needs
 * no call to the file. Digest, and any SeekTo outside the buffer, move the file and drop the
 * buffer.
 */
#include "archive/archive_stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "os/system.h"

namespace archive {

bool ArchiveStream::Open(const std::string& path) {
  Close();
  // A file that cannot be opened gives false; one whose size cannot be read is closed again and
  // the error passes on.
  if (!file_.Open(path, os::Access::Read, os::Share::DenyWrite, os::Disposition::OpenExisting)) return false;
  try {
    size_ = file_.Size();
  } catch (...) {
    file_.Close();
    throw;
  }
  position_ = 0;
  Forget();
  return true;
}

void ArchiveStream::Adopt(os::File file) {
  Close();
  file_ = std::move(file);
  try {
    size_ = file_.Size();
    // The adopted file may stand anywhere, but the buffering needs the file's position to match
    // position_, which starts at zero.
    file_.Seek(0, os::Whence::Begin);
  } catch (...) {
    Close();
    throw;
  }
  position_ = 0;
  Forget();
}

void ArchiveStream::Close() {
  file_.Close();  // read-only: closing cannot lose data
  position_ = size_ = 0;
  Forget();
}

size_t ArchiveStream::TakeBuffered(uint8_t* out, size_t count) {
  const size_t n = std::min(count, bufferEnd_ - bufferStart_);
  if (n > 0) std::memcpy(out, buffer_.data() + bufferStart_, n);
  bufferStart_ += n;
  position_ += static_cast<int64_t>(n);
  return n;
}

void ArchiveStream::Read(void* buffer, size_t count) {
  // Asking for more bytes than remain throws instead of returning fewer.
  if (static_cast<int64_t>(count) > Remaining()) ThrowReadError();
  uint8_t* out = static_cast<uint8_t*>(buffer);
  size_t done = TakeBuffered(out, count);
  if (done == count) return;
  // A large remainder goes straight into the caller's memory; only a small one passes through the
  // buffer.
  if (count - done < kBufferSize) {
    // Read ahead what the file holds up to the buffer's size; a file cut short since it
    // was opened yields less, and only the bytes asked for must be there.
    buffer_.resize(kBufferSize);
    const size_t ahead = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(kBufferSize), Remaining()));
    bufferStart_ = 0;
    bufferEnd_ = file_.Read(buffer_.data(), ahead);
    done += TakeBuffered(out + done, count - done);
    if (done == count) return;
  }
  file_.ReadExact(out + done, count - done);
  position_ += static_cast<int64_t>(count - done);
}

void ArchiveStream::SeekTo(int64_t position) {
  if (position < 0 || position > size_) ThrowReadError();
  if (position == position_) return;
  // Within the bytes read ahead (those already taken included) the buffer moves instead.
  const int64_t bufferFileEnd = position_ + static_cast<int64_t>(bufferEnd_ - bufferStart_);
  const int64_t bufferFileStart = bufferFileEnd - static_cast<int64_t>(bufferEnd_);
  // Example: with 4096 bytes read ahead, 3096 of them still unread and position_ at 5000, the
  // buffer covers 4000 to 8096, so a seek to 4500 sets bufferStart_ to 500.
  if (bufferEnd_ > 0 && position >= bufferFileStart && position <= bufferFileEnd) {
    bufferStart_ = static_cast<size_t>(position - bufferFileStart);
  } else {
    file_.Seek(position, os::Whence::Begin);
    Forget();
  }
  position_ = position;
}

os::Sha256Digest ArchiveStream::Digest() {
  os::Sha256 hasher;
  std::vector<uint8_t> buffer(kBufferSize);
  file_.Seek(0, os::Whence::Begin);
  for (int64_t left = size_; left > 0;) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(buffer.size())));
    file_.ReadExact(buffer.data(), n);
    hasher.Update(buffer.data(), n);
    left -= static_cast<int64_t>(n);
  }
  // Hashing moved the file, so the bytes read ahead no longer lie just before its position.
  file_.Seek(position_, os::Whence::Begin);
  Forget();
  return hasher.Finish();
}

void ArchiveStream::ThrowReadError() const {
  os::SetLastError(os::kErrorHandleEof);
  os::RaiseOsError<EReadError>(os::kErrorHandleEof, file_.Path());
}

}  // namespace archive
