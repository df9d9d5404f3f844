// Files on the wide-character API; share modes are FILE_SHARE_* and are enforced by the
// system.
#include <windows.h>

#include <utility>
#include <vector>

#include "os/file.h"
#include "os/folder.h"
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

bool File::OpenNoFollow(const std::string& path, Access access, Share share, Disposition disposition) {
  Close();
  const std::wstring wide = win32::Wide(path);
  // The name is looked at first, so that nothing is created or opened through a link, and
  // the handle opened is checked again after.
  const DWORD byName = GetFileAttributesW(wide.c_str());
  const bool missing = byName == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND;
  if (byName != INVALID_FILE_ATTRIBUTES && (byName & FILE_ATTRIBUTE_REPARSE_POINT)) {
    SetLastError(kErrorStoppedOnSymlink);
    return false;
  }
  if (disposition != Disposition::CreateNew && RefusedAsReadOnly(wide, access, disposition)) return false;
  // A missing name is created as a new file, which never goes through a link: Wine shows a
  // Unix link that leads nowhere as no file at all, and opening it to create would create
  // its target. Such a name exists to the creation only (80), and is refused as a link.
  const bool create = missing && disposition != Disposition::OpenExisting;
  HANDLE h = CreateFileW(wide.c_str(), DesiredAccess(access), ShareMode(share), nullptr,
                         create ? CREATE_NEW : CreationDisposition(disposition),
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (create && disposition != Disposition::CreateNew && GetLastError() == ERROR_FILE_EXISTS)
      SetLastError(kErrorStoppedOnSymlink);
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    const DWORD refused =
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? DWORD{kErrorStoppedOnSymlink} : GetLastError();
    CloseHandle(h);
    SetLastError(refused);
    return false;
  }
  handle_ = reinterpret_cast<intptr_t>(h);
  written_ = false;
  path_ = path;
  return true;
}

bool File::OpenOwn(const std::string& path, Access access, Share share, Disposition disposition) {
  if (!OpenNoFollow(path, access, share, disposition)) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(H(handle_), &info) && info.nNumberOfLinks <= 1) return true;
  const DWORD refused = info.nNumberOfLinks > 1 ? DWORD{kErrorTooManyLinks} : GetLastError();
  CloseHandle(H(std::exchange(handle_, -1)));
  SetLastError(refused);
  return false;
}

bool File::GetIdentity(FileIdentity& identity) const {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(H(handle_), &info)) return false;
  identity = {info.dwVolumeSerialNumber, static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
  return true;
}

File File::Duplicate() const {
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), H(handle_), GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
    RaiseLastOsError<EOSError>(path_);
  File file;
  file.handle_ = reinterpret_cast<intptr_t>(copy);
  file.path_ = path_;
  return file;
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

namespace {

// Workers on the thread pool take the handles in turn; the last one out signals. The more
// flushes wait at once, the more of them the disk's journal takes in one write: 32 took
// 0.88 times as long as 8 for 3000 small files.
struct FlushBatch {
  static constexpr LONG kWorkers = 32;
  std::vector<HANDLE> Handles;  // null for a file not open
  LONG Next = 0;
  LONG Running = kWorkers;
  LONG Failed = -1;  // the first failure's index, and its error
  DWORD Error = 0;
  HANDLE Done = nullptr;

  void Work() {
    for (LONG i; (i = InterlockedIncrement(&Next) - 1) < static_cast<LONG>(Handles.size());) {
      if (!Handles[i] || FlushFileBuffers(Handles[i])) continue;
      const DWORD error = GetLastError();
      if (InterlockedCompareExchange(&Failed, i, -1) == -1) Error = error;
    }
    if (InterlockedDecrement(&Running) == 0 && Done) SetEvent(Done);
  }
  static void CALLBACK Run(PTP_CALLBACK_INSTANCE, void* batch) { static_cast<FlushBatch*>(batch)->Work(); }
};

}  // namespace

size_t File::FlushAll(const std::vector<File*>& files, const std::function<void()>& waiting) {
  FlushBatch batch;
  for (const File* file : files) batch.Handles.push_back(file->IsOpen() ? H(file->handle_) : nullptr);
  batch.Done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  LONG submitted = 0;
  for (LONG w = 0; w < FlushBatch::kWorkers; ++w) {
    if (batch.Done && TrySubmitThreadpoolCallback(FlushBatch::Run, &batch, nullptr))
      ++submitted;
    else
      batch.Work();  // a worker the pool does not take runs here
  }
  constexpr DWORD kWaitingInterval = 50;  // milliseconds between calls of Waiting
  if (submitted > 0) {
    while (WaitForSingleObject(batch.Done, waiting ? kWaitingInterval : INFINITE) == WAIT_TIMEOUT) waiting();
  }
  if (batch.Done) CloseHandle(batch.Done);
  if (batch.Failed < 0) return files.size();
  SetLastError(batch.Error);
  return static_cast<size_t>(batch.Failed);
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
