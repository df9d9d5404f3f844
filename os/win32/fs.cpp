// Files and folders by name on the wide-character API.
#include <windows.h>

#include <vector>

#include "os/fs.h"
#include "os/path.h"
#include "os/system.h"
#include "os/text.h"
#include "os/win32/path_text.h"
#include "os/win32/wide.h"

namespace os {

namespace {

// "C:", "C:\", "\\server\share" -> the root the drive functions want; empty -> none.
std::wstring DriveRoot(const std::string& drive) {
  if (drive.empty()) return std::wstring();
  return win32::Wide(AddBackslash(ExtractFileDrive(drive).empty() ? drive : ExtractFileDrive(drive)));
}

}  // namespace

uint32_t GetAttributes(const std::string& path) { return GetFileAttributesW(win32::Wide(path).c_str()); }

bool SetAttributes(const std::string& path, uint32_t attributes) {
  // The kind of an entry is not an attribute that can be set.
  return SetFileAttributesW(win32::Wide(path).c_str(), attributes & ~(faDirectory | faVolumeId));
}

bool CreateDir(const std::string& path) { return CreateDirectoryW(win32::Wide(path).c_str(), nullptr); }

#pragma push_macro("DeleteFile")
#undef DeleteFile
bool DeleteFile(const std::string& path) { return ::DeleteFileW(win32::Wide(path).c_str()); }
#pragma pop_macro("DeleteFile")

bool RemoveDir(const std::string& path) { return RemoveDirectoryW(win32::Wide(path).c_str()); }

bool RenameFile(const std::string& oldName, const std::string& newName) {
  return MoveFileW(win32::Wide(oldName).c_str(), win32::Wide(newName).c_str());
}

bool GetLastWriteTime(const std::string& path, int64_t& fileTimeUtc) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(win32::Wide(path).c_str(), GetFileExInfoStandard, &data)) return false;
  fileTimeUtc = static_cast<int64_t>(static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32 |
                                     data.ftLastWriteTime.dwLowDateTime);
  return true;
}

std::string TempFolder() {
  wchar_t buffer[MAX_PATH + 2];
  const DWORD length = GetTempPathW(MAX_PATH + 2, buffer);
  if (length == 0 || length > MAX_PATH + 1) return std::string();
  return AddBackslash(win32::PathTextOr(std::wstring(buffer, length)));
}

std::string CurrentDir() {
  const DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) return std::string();
  std::vector<wchar_t> buffer(needed);
  const DWORD length = GetCurrentDirectoryW(needed, buffer.data());
  if (length == 0 || length >= needed) return std::string();
  std::string dir = win32::PathTextOr(std::wstring(buffer.data(), length));
  if (dir.size() > 3 && dir.back() == '\\') dir.pop_back();  // "C:\" keeps its backslash
  return dir;
}

std::string CaseFoldedName(const std::string& path) { return UpperLocale(path); }

std::string ExpandFileName(const std::string& path) {
  if (path.empty()) return std::string();
  const std::wstring wide = win32::Wide(path);
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return std::string();
  std::vector<wchar_t> buffer(needed);
  const DWORD length = GetFullPathNameW(wide.c_str(), needed, buffer.data(), nullptr);
  if (length == 0 || length >= needed) return std::string();
  return win32::PathTextOr(std::wstring(buffer.data(), length));
}

bool IsRemovableDrive(const std::string& drive) {
  const std::wstring root = DriveRoot(drive);
  win32::CriticalErrorsSuppressed quiet;
  return GetDriveTypeW(root.empty() ? nullptr : root.c_str()) == DRIVE_REMOVABLE;
}

int64_t FreeSpace(const std::string& path) {
  const std::string folder = NearestExistingFolder(path);
  win32::CriticalErrorsSuppressed quiet;
  ULARGE_INTEGER available{};
  if (!GetDiskFreeSpaceExW(win32::Wide(AddBackslash(folder)).c_str(), &available, nullptr, nullptr)) return -1;
  return static_cast<int64_t>(available.QuadPart);
}

int64_t DriveSize(const std::string& drive) {
  const std::wstring root = DriveRoot(drive);
  win32::CriticalErrorsSuppressed quiet;
  ULARGE_INTEGER total{};
  if (!GetDiskFreeSpaceExW(root.empty() ? nullptr : root.c_str(), nullptr, &total, nullptr)) return -1;
  return static_cast<int64_t>(total.QuadPart);
}

struct Finder::Impl {
  HANDLE handle = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW data{};
  bool pending = false;  // data holds an entry not handed out yet
};

Finder::Finder(const std::string& mask) : impl_(new Impl) {
  impl_->handle =
      FindFirstFileExW(win32::Wide(mask).c_str(), FindExInfoBasic, &impl_->data, FindExSearchNameMatch, nullptr, 0);
  impl_->pending = impl_->handle != INVALID_HANDLE_VALUE;
}

Finder::~Finder() {
  if (impl_->handle != INVALID_HANDLE_VALUE) FindClose(impl_->handle);
  delete impl_;
}

bool Finder::Next(FindData& out) {
  while (impl_->handle != INVALID_HANDLE_VALUE) {
    if (!impl_->pending && !FindNextFileW(impl_->handle, &impl_->data)) {
      const DWORD code = GetLastError();  // ERROR_NO_MORE_FILES at the end
      FindClose(impl_->handle);
      impl_->handle = INVALID_HANDLE_VALUE;
      ::SetLastError(code);
      return false;
    }
    impl_->pending = false;
    const std::wstring name = impl_->data.cFileName;
    if (name == L"." || name == L"..") continue;
    out.Name = win32::Narrow(name);
    out.SystemName = Utf8FromUtf16(std::u16string(name.begin(), name.end()));
    out.Attributes = impl_->data.dwFileAttributes;
    out.Size = static_cast<int64_t>(static_cast<uint64_t>(impl_->data.nFileSizeHigh) << 32 | impl_->data.nFileSizeLow);
    out.LastWriteUtc = static_cast<int64_t>(static_cast<uint64_t>(impl_->data.ftLastWriteTime.dwHighDateTime) << 32 |
                                            impl_->data.ftLastWriteTime.dwLowDateTime);
    return true;
  }
  return false;
}

}  // namespace os
