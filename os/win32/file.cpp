// Files on the wide-character API; share modes are FILE_SHARE_* and are enforced by the
// system.
#include <windows.h>

#include <utility>

#include "os/file.h"
#include "os/system.h"
#include "os/win32/wide.h"

namespace os {

namespace {

constexpr DWORD kMaxChunk = 1u << 30;  // one ReadFile or WriteFile call at most

HANDLE H(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

DWORD DesiredAccess(Access access) {
  switch (access) {
    case Access::Read: return GENERIC_READ;
    case Access::Write: return GENERIC_WRITE;
    case Access::ReadWrite: break;
  }
  return GENERIC_READ | GENERIC_WRITE;
}

DWORD ShareMode(Share share) {
  switch (share) {
    case Share::None: return 0;
    case Share::Read: return FILE_SHARE_READ;
    case Share::ReadWrite: break;
  }
  return FILE_SHARE_READ | FILE_SHARE_WRITE;
}

DWORD CreationDisposition(Disposition disposition) {
  switch (disposition) {
    case Disposition::OpenExisting: return OPEN_EXISTING;
    case Disposition::CreateAlways: return CREATE_ALWAYS;
    case Disposition::CreateNew: return CREATE_NEW;
    case Disposition::OpenAlways: break;
  }
  return OPEN_ALWAYS;
}

// Windows refuses to write or truncate a read-only file; Wine running as root maps the
// attribute to Unix write bits that root passes, so the refusal is made here as well.
bool RefusedAsReadOnly(const std::wstring& path, Access access, Disposition disposition) {
  if (access == Access::Read && disposition != Disposition::CreateAlways) return false;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) ||
      !(attributes & FILE_ATTRIBUTE_READONLY))
    return false;
  SetLastError(ERROR_ACCESS_DENIED);
  return true;
}

}  // namespace

File::~File() {
  if (handle_ != -1) CloseHandle(H(handle_));
}

File::File(File&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      written_(std::exchange(other.written_, false)),
      path_(std::move(other.path_)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (handle_ != -1) CloseHandle(H(handle_));
    handle_ = std::exchange(other.handle_, -1);
    written_ = std::exchange(other.written_, false);
    path_ = std::move(other.path_);
  }
  return *this;
}

bool File::Open(const std::string& path, Access access, Share share, Disposition disposition) {
  Close();
  const std::wstring wide = win32::Wide(path);
  if (disposition != Disposition::CreateNew && RefusedAsReadOnly(wide, access, disposition)) return false;
  // CREATE_NEW fails on any existing name, a link included, without following it.
  HANDLE h = CreateFileW(wide.c_str(), DesiredAccess(access), ShareMode(share), nullptr,
                         CreationDisposition(disposition), FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  handle_ = reinterpret_cast<intptr_t>(h);
  written_ = false;
  path_ = path;
  return true;
}

void File::Adopt(intptr_t handle, const std::string& path) {
  Close();
  handle_ = handle;
  written_ = false;
  path_ = path;
}

void File::Close() {
  if (handle_ == -1) return;
  const HANDLE h = H(std::exchange(handle_, -1));
  const bool written = std::exchange(written_, false);
  if (!CloseHandle(h) && written) RaiseLastOsError<EWriteError>(path_);
}

void File::Flush() {
  if (!FlushFileBuffers(H(handle_))) RaiseLastOsError<EWriteError>(path_);
}

size_t File::Read(void* buffer, size_t count) {
  if (!IsOpen()) {
    SetLastError(kErrorInvalidHandle);
    RaiseLastOsError<EReadError>(path_);
  }
  char* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    const DWORD chunk = count - done < kMaxChunk ? static_cast<DWORD>(count - done) : kMaxChunk;
    DWORD n = 0;
    if (!ReadFile(H(handle_), out + done, chunk, &n, nullptr)) RaiseLastOsError<EReadError>(path_);
    if (n == 0) break;
    done += n;
  }
  return done;
}

void File::Write(const void* buffer, size_t count) {
  if (!IsOpen()) {
    SetLastError(kErrorInvalidHandle);
    RaiseLastOsError<EWriteError>(path_);
  }
  const char* in = static_cast<const char*>(buffer);
  if (count > 0) written_ = true;
  size_t done = 0;
  while (done < count) {
    const DWORD chunk = count - done < kMaxChunk ? static_cast<DWORD>(count - done) : kMaxChunk;
    DWORD n = 0;
    if (!WriteFile(H(handle_), in + done, chunk, &n, nullptr)) RaiseLastOsError<EWriteError>(path_);
    if (n == 0) {  // nothing written and no error: the disk is full
      SetLastError(kErrorDiskFull);
      RaiseLastOsError<EWriteError>(path_);
    }
    done += n;
  }
}

int64_t File::Seek(int64_t offset, Whence whence) {
  const DWORD how = whence == Whence::Begin ? FILE_BEGIN : whence == Whence::Current ? FILE_CURRENT : FILE_END;
  LARGE_INTEGER distance{}, position{};
  distance.QuadPart = offset;
  if (!SetFilePointerEx(H(handle_), distance, &position, how)) RaiseLastOsError<EOSError>(path_);
  return position.QuadPart;
}

int64_t File::Position() { return Seek(0, Whence::Current); }

int64_t File::Size() {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(H(handle_), &size)) RaiseLastOsError<EOSError>(path_);
  return size.QuadPart;
}

void File::SetLastWriteTime(int64_t fileTimeUtc) {
  FILETIME ft{};
  ft.dwLowDateTime = static_cast<DWORD>(fileTimeUtc);
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(fileTimeUtc) >> 32);
  if (!SetFileTime(H(handle_), nullptr, nullptr, &ft)) RaiseLastOsError<EWriteError>(path_);
}

void File::SetAttributes(uint32_t attributes) { SetLastWriteTimeAndAttributes(std::nullopt, attributes); }

void File::SetLastWriteTimeAndAttributes(std::optional<int64_t> fileTimeUtc, uint32_t attributes) {
  FILE_BASIC_INFO info{};  // zero times: left as they are
  if (fileTimeUtc) info.LastWriteTime.QuadPart = *fileTimeUtc;
  // The bits a file's attributes may be set to; none is "normal" (0 would change nothing).
  constexpr DWORD kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                              FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                              FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  info.FileAttributes = attributes & kSettable;
  if (info.FileAttributes == 0) info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(H(handle_), FileBasicInfo, &info, sizeof info)) RaiseLastOsError<EWriteError>(path_);
}

}  // namespace os
