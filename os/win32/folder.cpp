// Folders on the wide-character API: every level entered is held open without delete
// sharing (Windows then refuses to rename or remove it while the folder is held), and a
// level or name that carries the reparse-point attribute is refused. The attribute is
// read both by name and through a handle opened on the name itself: Wine reports links
// to folders only in the former.
#include <windows.h>

#include <cstring>
#include <vector>

#include "os/folder.h"
#include "os/fs.h"
#include "os/path.h"
#include "os/system.h"
#include "os/win32/wide.h"

namespace os {

namespace {

HANDLE H(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

bool LevelName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find_first_of("\\/") != std::string::npos) {
    SetLastError(kErrorInvalidName);
    return false;
  }
  return true;
}

// The entry Path itself (a link is not followed): attributes and identity. The handle is
// opened for attributes only, shared with everyone, so that it disturbs nobody.
bool InspectEntry(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
  const DWORD byName = GetFileAttributesW(path.c_str());
  if (byName == INVALID_FILE_ATTRIBUTES) return false;
  HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const BOOL read = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  if (!read) return false;
  info.dwFileAttributes |= byName & FILE_ATTRIBUTE_REPARSE_POINT;
  return true;
}

bool IsLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// Windows refuses to replace a read-only file; Wine running as root does not.
bool RefusedAsReadOnly(const std::wstring& target) {
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY)) return false;
  SetLastError(ERROR_ACCESS_DENIED);
  return true;
}

// Renames the file open as H (with delete access) to the full path Target.
bool RenameOpenFile(HANDLE h, const std::wstring& target, bool replace) {
  const size_t bytes = target.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + bytes);  // the name's null included
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = replace;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(bytes);
  std::memcpy(info->FileName, target.c_str(), bytes + sizeof(wchar_t));
  return SetFileInformationByHandle(h, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) != FALSE;
}

}  // namespace

bool GetFileIdentity(const std::string& path, FileIdentity& identity) {
  HANDLE h = CreateFileW(win32::Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const BOOL read = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  if (!read) return false;
  identity = {info.dwVolumeSerialNumber, static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
  return true;
}

bool SameName(const std::string& a, const std::string& b) {
  const std::wstring wa = win32::Wide(a), wb = win32::Wide(b);
  return CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(), static_cast<int>(wb.size()), TRUE) ==
         CSTR_EQUAL;
}

void Folder::Release() {
  for (intptr_t h : handles_) CloseHandle(H(h));
  handles_.clear();
  path_.clear();
}

bool Folder::IsOpen() const { return !handles_.empty(); }

bool Folder::OpenRoot(const std::string& root) {
  Release();
  const std::string path = AddBackslash(root);
  HANDLE h = CreateFileW(win32::Wide(path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  handles_.push_back(reinterpret_cast<intptr_t>(h));
  path_ = path;
  return true;
}

bool Folder::Enter(const std::string& name, Links links) {
  if (!IsOpen()) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  if (!LevelName(name)) return false;
  const std::wstring path = win32::Wide(path_ + name);
  if (CreateDirectoryW(path.c_str(), nullptr))
    links = Links::Refuse;  // made here: no link
  else if (GetLastError() != ERROR_ALREADY_EXISTS)
    return false;
  if (links == Links::Refuse) {
    const DWORD byName = GetFileAttributesW(path.c_str());
    if (byName != INVALID_FILE_ATTRIBUTES && IsLink(byName)) {
      SetLastError(kErrorStoppedOnSymlink);
      return false;
    }
  }
  // Held for reading its list, without delete sharing: the level cannot be renamed or
  // replaced while it is held. The handle tells what the level itself is.
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (links == Links::Refuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  HANDLE h = CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  uint32_t refusal = 0;
  if (!GetFileInformationByHandle(h, &info))
    refusal = GetLastError();
  else if (links == Links::Refuse && IsLink(info.dwFileAttributes))
    refusal = kErrorStoppedOnSymlink;
  else if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    refusal = kErrorDirectory;
  if (refusal != 0) {
    CloseHandle(h);
    SetLastError(refusal);
    return false;
  }
  handles_.push_back(reinterpret_cast<intptr_t>(h));
  path_ += name + "\\";
  return true;
}

EntryKind Folder::Kind(const std::string& name, FileIdentity* identity) const {
  if (!IsOpen() || !LevelName(name)) return EntryKind::Other;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!InspectEntry(win32::Wide(path_ + name), info)) {
    const DWORD error = GetLastError();
    // Something that exists but cannot be looked at is no file to write over.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? EntryKind::None : EntryKind::Other;
  }
  if (IsLink(info.dwFileAttributes) || (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)) return EntryKind::Other;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::Folder;
  if (identity)
    *identity = {info.dwVolumeSerialNumber, static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
  return EntryKind::File;
}

bool Folder::CreateNew(const std::string& name, File& file, const std::string& shownPath) const {
  if (!IsOpen() || !LevelName(name)) return false;
  // CREATE_NEW fails on any existing name, a link included, without following it. Delete
  // access lets CloseAndReplace rename it through this handle.
  HANDLE h = CreateFileW(win32::Wide(path_ + name).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                         nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  file.Adopt(reinterpret_cast<intptr_t>(h), shownPath);
  return true;
}

bool Folder::OpenRead(const std::string& name, File& file) const {
  if (!IsOpen() || !LevelName(name)) return false;
  if (Kind(name) != EntryKind::File) {
    SetLastError(kErrorAccessDenied);
    return false;
  }
  HANDLE h = CreateFileW(win32::Wide(path_ + name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  file.Adopt(reinterpret_cast<intptr_t>(h), path_ + name);
  return true;
}

bool Folder::Replace(const std::string& from, const std::string& to) const {
  if (!IsOpen() || !LevelName(from) || !LevelName(to)) return false;
  const std::wstring source = win32::Wide(path_ + from), target = win32::Wide(path_ + to);
  // A free name takes the file at once; an existing one is looked at first.
  if (MoveFileExW(source.c_str(), target.c_str(), 0)) return true;
  if (RefusedAsReadOnly(target)) return false;
  return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
}

bool Folder::Rename(const std::string& from, const std::string& to) const {
  if (!IsOpen() || !LevelName(from) || !LevelName(to)) return false;
  // Through a handle of its own, as CloseAndReplace renames: no length limit of a path.
  const HANDLE h = CreateFileW(win32::Wide(path_ + from).c_str(), DELETE | SYNCHRONIZE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool renamed = RenameOpenFile(h, win32::Wide(path_ + to), false);
  const DWORD error = GetLastError();
  CloseHandle(h);
  SetLastError(error == ERROR_ALREADY_EXISTS ? ERROR_FILE_EXISTS : error);
  return renamed;
}

bool Folder::Flush() const { return IsOpen(); }

bool Folder::FlushVolume() const {
  SetLastError(ERROR_NOT_SUPPORTED);
  return false;
}

bool Folder::CloseAndReplace(File& file, const std::string& from, const std::string& to) const {
  bool renamed = false;
  if (!file.IsOpen()) {
    SetLastError(kErrorInvalidHandle);
  } else if (IsOpen() && LevelName(from) && LevelName(to)) {
    // A free name takes the file at once; an existing one is looked at first.
    const std::wstring target = win32::Wide(path_ + to);
    const HANDLE h = H(file.handle_);
    renamed = RenameOpenFile(h, target, false) || (!RefusedAsReadOnly(target) && RenameOpenFile(h, target, true));
  }
  const DWORD error = GetLastError();
  file.Close();
  SetLastError(error);
  return renamed;
}

bool Folder::Delete(const std::string& name) const {
  if (!IsOpen() || !LevelName(name)) return false;
  const std::wstring path = win32::Wide(path_ + name);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return ::DeleteFileW(path.c_str());
}

uint32_t Folder::GetAttributes(const std::string& name) const {
  if (!IsOpen() || !LevelName(name)) return kInvalidAttributes;
  return GetFileAttributesW(win32::Wide(path_ + name).c_str());
}

bool Folder::SetAttributes(const std::string& name, uint32_t attributes) const {
  if (!IsOpen() || !LevelName(name)) return false;
  const std::wstring path = win32::Wide(path_ + name);
  const DWORD current = GetFileAttributesW(path.c_str());
  if (current == INVALID_FILE_ATTRIBUTES) return false;
  if (IsLink(current)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return SetFileAttributesW(path.c_str(), attributes & ~(faDirectory | faVolumeId));
}

bool Folder::SetLastWriteTime(const std::string& name, int64_t fileTimeUtc) const {
  if (!IsOpen() || !LevelName(name)) return false;
  // The name itself is opened (a link there is not followed) and then refused.
  HANDLE h = CreateFileW(win32::Wide(path_ + name).c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  bool done = GetFileInformationByHandle(h, &info) != 0;
  if (done && IsLink(info.dwFileAttributes)) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    done = false;
  }
  if (done) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(fileTimeUtc));
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(fileTimeUtc) >> 32);
    done = SetFileTime(h, nullptr, nullptr, &ft) != 0;
  }
  const DWORD error = GetLastError();
  CloseHandle(h);
  ::SetLastError(error);
  return done;
}

}  // namespace os
