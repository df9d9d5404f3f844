#include "archive/archive_stream.h"

#include <utility>

#include "os/system.h"

bool TArchiveStream::Open(const std::string& path) {
  Close();
  if (!file_.Open(path, os::Access::Read, os::Share::DenyWrite, os::Disposition::OpenExisting)) return false;
  try {
    size_ = file_.Size();
  } catch (...) {
    file_.Close();
    throw;
  }
  position_ = 0;
  return true;
}

void TArchiveStream::Adopt(os::File file) {
  Close();
  file_ = std::move(file);
  try {
    size_ = file_.Size();
    file_.Seek(0, os::Whence::Begin);
  } catch (...) {
    Close();
    throw;
  }
  position_ = 0;
}

void TArchiveStream::Close() {
  file_.Close();  // read-only: closing cannot lose data
  position_ = size_ = 0;
}

void TArchiveStream::Read(void* buffer, size_t count) {
  if (static_cast<int64_t>(count) > Remaining()) ThrowReadError();
  file_.ReadExact(buffer, count);
  position_ += static_cast<int64_t>(count);
}

void TArchiveStream::SeekTo(int64_t position) {
  if (position < 0 || position > size_) ThrowReadError();
  if (position != position_) file_.Seek(position, os::Whence::Begin);
  position_ = position;
}

void TArchiveStream::ThrowReadError() const {
  os::SetLastError(os::kErrorHandleEof);
  throw EReadError(os::SysErrorMessage(os::kErrorHandleEof) + " (" + file_.Path() + ")", os::kErrorHandleEof);
}
