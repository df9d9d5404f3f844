// Folders on the native API: every level entered is held open without delete sharing
// (Windows then refuses to rename or remove it while the folder is held), and everything
// below the root is opened, created, renamed and deleted relative to the handle of its
// folder (NtCreateFile with a root directory, renames through the file's handle with the
// folder as root), so no name is looked up again by a path string once its folder was
// checked. Names are opened themselves (FILE_OPEN_REPARSE_POINT) and looked at through
// the handle. Wine opens a link's target instead and shows no reparse point on it (it
// gives links to folders the attribute only by name, and its NtQueryAttributesFile finds
// no name relative to a handle): the handle's own object name, then no name one level
// below the folder's, tells such a target.
#include <windows.h>
#include <winternl.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "os/folder.h"
#include "os/fs.h"
#include "os/path.h"
#include "os/system.h"
#include "os/win32/holders.h"
#include "os/win32/wide.h"

namespace os {

namespace {

constexpr NTSTATUS kStatusObjectNameCollision = static_cast<NTSTATUS>(0xC0000035);
constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE H(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

bool LevelName(const std::string& name) {
  // Relative to a handle nothing is taken out of a name as the path functions would: a
  // stream (':'), a trailing dot or space would name what no path names.
  if (name.empty() || name == "." || name == ".." || name.find_first_of("\\/:") != std::string::npos ||
      name.back() == '.' || name.back() == ' ') {
    SetLastError(kErrorInvalidName);
    return false;
  }
  return true;
}

bool Failed(NTSTATUS status) {
  SetLastError(RtlNtStatusToDosError(status));
  return false;
}

// A one-level name relative to the folder handle Root, as the native calls take it.
class RelativeName {
 public:
  RelativeName(HANDLE root, const std::string& name) : wide_(win32::Wide(name)) {
    text_.Buffer = wide_.data();
    text_.Length = text_.MaximumLength = static_cast<USHORT>(wide_.size() * sizeof(wchar_t));
    InitializeObjectAttributes(&attributes_, &text_, OBJ_CASE_INSENSITIVE, root, nullptr);
  }
  RelativeName(const RelativeName&) = delete;
  RelativeName& operator=(const RelativeName&) = delete;
  OBJECT_ATTRIBUTES* Get() { return &attributes_; }

 private:
  std::wstring wide_;
  UNICODE_STRING text_{};
  OBJECT_ATTRIBUTES attributes_{};
};

using Handle = win32::KernelHandle;

// Opens or creates Name in the folder Root, synchronous as CreateFileW's handles are.
// An empty handle leaves its code in LastError.
Handle OpenAt(HANDLE root, const std::string& name, ACCESS_MASK access, ULONG share, ULONG disposition, ULONG options) {
  RelativeName relative(root, name);
  IO_STATUS_BLOCK io{};
  HANDLE h = nullptr;
  const NTSTATUS status = NtCreateFile(&h, access | SYNCHRONIZE, relative.Get(), &io, nullptr, FILE_ATTRIBUTE_NORMAL,
                                       share, disposition, options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (!NT_SUCCESS(status)) {
    // As CreateFileW tells it: a new file on an existing name is 80.
    const bool exists = status == kStatusObjectNameCollision && disposition == FILE_CREATE;
    SetLastError(exists ? static_cast<ULONG>(kErrorFileExists) : RtlNtStatusToDosError(status));
    return Handle();
  }
  return Handle(h);
}

// The attributes of Name in Root, read through a handle of the name itself.
bool AttributesOf(HANDLE root, const std::string& name, DWORD& attributes) {
  Handle h = OpenAt(root, name, FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, FILE_OPEN_REPARSE_POINT);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!h || !GetFileInformationByHandle(h.Get(), &info)) return false;
  attributes = info.dwFileAttributes;
  return true;
}

// The object name of an open file or folder ("\Device\...\name"), without a trailing
// backslash; empty when the system has none to give.
std::wstring ObjectName(HANDLE h) {
  std::vector<unsigned char> buffer(1024);
  for (int attempt = 0; attempt < 2; ++attempt) {
    ULONG needed = 0;
    const NTSTATUS status =
        NtQueryObject(h, ObjectNameInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    if (NT_SUCCESS(status)) {
      const auto* info = reinterpret_cast<const OBJECT_NAME_INFORMATION*>(buffer.data());
      std::wstring name(info->Name.Buffer, info->Name.Length / sizeof(wchar_t));
      while (!name.empty() && name.back() == L'\\') name.pop_back();
      return name;
    }
    if (needed <= buffer.size()) break;
    buffer.resize(needed);
  }
  return std::wstring();
}

// Whether the entry open as Entry is a name one level below the folder open as Folder:
// not so for the target a link led to.
bool OneLevelBelow(HANDLE folder, HANDLE entry) {
  const std::wstring parent = ObjectName(folder), name = ObjectName(entry);
  if (parent.empty() || name.size() <= parent.size() + 1 || name[parent.size()] != L'\\') return false;
  if (name.find(L'\\', parent.size() + 1) != std::wstring::npos) return false;
  return CompareStringOrdinal(parent.c_str(), static_cast<int>(parent.size()), name.c_str(),
                              static_cast<int>(parent.size()), TRUE) == CSTR_EQUAL;
}

bool IsLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// What the entry of Root open as Entry is: attributes, identity and links read through
// the handle; the reparse-point attribute is set on anything that is not a name of Root
// itself (see the top of the file).
bool Inspect(HANDLE root, HANDLE entry, BY_HANDLE_FILE_INFORMATION& info) {
  if (!GetFileInformationByHandle(entry, &info)) return false;
  if (!OneLevelBelow(root, entry)) info.dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  return true;
}

// Windows refuses to replace a read-only file; Wine running as root does not.
bool RefusedAsReadOnly(HANDLE root, const std::string& target) {
  DWORD attributes = 0;
  if (!AttributesOf(root, target, attributes) || !(attributes & FILE_ATTRIBUTE_READONLY)) return false;
  SetLastError(ERROR_ACCESS_DENIED);
  return true;
}

// Renames the file open as H (with delete access) to Name in the folder Root.
bool RenameAt(HANDLE h, HANDLE root, const std::string& name, bool replace) {
  const std::wstring wide = win32::Wide(name);
  const size_t bytes = wide.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(offsetof(FILE_RENAME_INFORMATION, FileName) + bytes + sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
  info->ReplaceIfExists = replace;
  info->RootDirectory = root;
  info->FileNameLength = static_cast<ULONG>(bytes);
  std::memcpy(info->FileName, wide.c_str(), bytes);
  IO_STATUS_BLOCK io{};
  const NTSTATUS status = NtSetInformationFile(h, &io, info, static_cast<ULONG>(buffer.size()), FileRenameInformation);
  return NT_SUCCESS(status) || Failed(status);
}

// A free name takes the file at once; an existing one is looked at first.
bool RenameOver(HANDLE h, HANDLE root, const std::string& to) {
  return RenameAt(h, root, to, false) || (!RefusedAsReadOnly(root, to) && RenameAt(h, root, to, true));
}

// Name opened to change its attributes or times, and looked at through that handle (a
// link is not followed, and shows as one); empty on failure, its code in LastError.
Handle OpenToChange(HANDLE folder, const std::string& name, BY_HANDLE_FILE_INFORMATION& info) {
  Handle h =
      OpenAt(folder, name, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll, FILE_OPEN, FILE_OPEN_REPARSE_POINT);
  if (h && !Inspect(folder, h.Get(), info)) h.Reset();
  return h;
}

bool Refuse(uint32_t code) {
  SetLastError(code);
  return false;
}

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber, static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
}

}  // namespace

bool GetFileIdentity(const std::string& path, FileIdentity& identity) {
  HANDLE h = CreateFileW(win32::Wide(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const BOOL read = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  if (!read) return false;
  identity = IdentityOf(info);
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
  HANDLE h = CreateFileW(win32::Wide(path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  handles_.push_back(reinterpret_cast<intptr_t>(h));
  path_ = path;
  return true;
}

bool Folder::Enter(const std::string& name, Links links) {
  if (!IsOpen()) return Refuse(kErrorInvalidHandle);
  if (!LevelName(name)) return false;
  const HANDLE parent = H(handles_.back());
  // Held for reading its list, without delete sharing: the level cannot be renamed or
  // replaced while it is held. Where links are refused the level itself is opened.
  const bool refuse = links == Links::Refuse;
  Handle h = OpenAt(parent, name, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    FILE_OPEN_IF, FILE_DIRECTORY_FILE | (refuse ? FILE_OPEN_REPARSE_POINT : 0));
  if (!h) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  // Even a level made here is looked at: under Wine its name also tells whether the
  // folder it was made in is still where it was held.
  if (refuse ? !Inspect(parent, h.Get(), info) : !GetFileInformationByHandle(h.Get(), &info)) return false;
  if (refuse && IsLink(info.dwFileAttributes)) return Refuse(kErrorStoppedOnSymlink);
  if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return Refuse(kErrorDirectory);
  handles_.push_back(reinterpret_cast<intptr_t>(h.Get()));
  h.Release();
  path_ += name + "\\";
  return true;
}

EntryKind Folder::Kind(const std::string& name, FileIdentity* identity) const {
  if (!IsOpen() || !LevelName(name)) return EntryKind::Other;
  const HANDLE folder = H(handles_.back());
  // For attributes only, shared with everyone, so that it disturbs nobody.
  Handle h = OpenAt(folder, name, FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, FILE_OPEN_REPARSE_POINT);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!h || !Inspect(folder, h.Get(), info)) {
    const DWORD error = GetLastError();
    // Something that exists but cannot be looked at is no file to write over.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? EntryKind::None : EntryKind::Other;
  }
  if (IsLink(info.dwFileAttributes) || (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)) return EntryKind::Other;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::Folder;
  if (identity) *identity = IdentityOf(info);
  return EntryKind::File;
}

bool Folder::CreateNew(const std::string& name, File& file, const std::string& shownPath) const {
  if (!IsOpen() || !LevelName(name)) return false;
  // FILE_CREATE fails on any existing name, a link included, without following it. Delete
  // access lets CloseAndReplace rename it through this handle.
  Handle h = OpenAt(H(handles_.back()), name, GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, FILE_CREATE,
                    FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT);
  if (!h) return false;
  file.Adopt(reinterpret_cast<intptr_t>(h.Get()), shownPath);
  h.Release();
  return true;
}

bool Folder::OpenRead(const std::string& name, File& file) const {
  return OpenExisting(name, false, file, path_ + name);
}

bool Folder::OpenReadWrite(const std::string& name, File& file, const std::string& shownPath) const {
  return OpenExisting(name, true, file, shownPath);
}

bool Folder::OpenExisting(const std::string& name, bool write, File& file, const std::string& shownPath) const {
  if (!IsOpen() || !LevelName(name)) return false;
  const HANDLE folder = H(handles_.back());
  Handle h = OpenAt(folder, name, write ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                    write ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_OPEN,
                    FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT);
  if (!h) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!Inspect(folder, h.Get(), info)) return false;
  if (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_DIRECTORY))
    return Refuse(kErrorAccessDenied);
  file.Adopt(reinterpret_cast<intptr_t>(h.Get()), shownPath);
  h.Release();
  return true;
}

bool Folder::Replace(const std::string& from, const std::string& to) const {
  if (!IsOpen() || !LevelName(from) || !LevelName(to)) return false;
  const HANDLE folder = H(handles_.back());
  Handle h = OpenAt(folder, from, DELETE | FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN,
                    FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT);
  return h && RenameOver(h.Get(), folder, to);
}

bool Folder::Rename(const std::string& from, const std::string& to) const {
  if (!IsOpen() || !LevelName(from) || !LevelName(to)) return false;
  const HANDLE folder = H(handles_.back());
  Handle h = OpenAt(folder, from, DELETE | FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN,
                    FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!h || !Inspect(folder, h.Get(), info)) return false;
  // Wine renames by the name the handle was opened on: a link's target. Never that.
  if (IsLink(info.dwFileAttributes)) return Refuse(kErrorStoppedOnSymlink);
  if (RenameAt(h.Get(), folder, to, false)) return true;
  if (GetLastError() == ERROR_ALREADY_EXISTS) SetLastError(ERROR_FILE_EXISTS);
  return false;
}

bool Folder::CloseAndRename(File& file, const std::string& from, const std::string& to) const {
  if (!file.IsOpen()) return Rename(from, to);
  bool renamed = false;
  // The handle CreateNew opened: the file it names is the one written, no link.
  if (IsOpen() && LevelName(from) && LevelName(to)) {
    renamed = RenameAt(H(file.handle_), H(handles_.back()), to, false);
    if (!renamed && GetLastError() == ERROR_ALREADY_EXISTS) SetLastError(ERROR_FILE_EXISTS);
  }
  const DWORD error = GetLastError();
  file.Close();
  SetLastError(error);
  return renamed;
}

bool Folder::Flush() const { return IsOpen(); }

bool Folder::FlushVolume() const {
  if (!IsOpen()) return false;
  // The volume itself ("\\?\Volume{...}" without its trailing backslash), found by the
  // folder's path: nothing is written through the name, it only says which disk to flush.
  wchar_t mount[MAX_PATH + 1], volume[64];
  if (!GetVolumePathNameW(win32::Wide(path_).c_str(), mount, MAX_PATH + 1) ||
      !GetVolumeNameForVolumeMountPointW(mount, volume, 64))
    return false;
  const size_t length = std::wcslen(volume);
  if (length > 0 && volume[length - 1] == L'\\') volume[length - 1] = L'\0';
  const win32::KernelHandle h = win32::Kernel(CreateFileW(
      volume, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  return h && FlushFileBuffers(h.Get());
}

bool Folder::CanFlushVolume() const { return FlushVolume(); }

bool Folder::CloseAndReplace(File& file, const std::string& from, const std::string& to) const {
  bool renamed = false;
  if (!file.IsOpen()) {
    SetLastError(kErrorInvalidHandle);
  } else if (IsOpen() && LevelName(from) && LevelName(to)) {
    renamed = RenameOver(H(file.handle_), H(handles_.back()), to);
  }
  const DWORD error = GetLastError();
  file.Close();
  SetLastError(error);
  return renamed;
}

bool Folder::Delete(const std::string& name) const {
  if (!IsOpen() || !LevelName(name)) return false;
  const HANDLE folder = H(handles_.back());
  Handle h = OpenAt(folder, name, DELETE | FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN,
                    FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!h || !Inspect(folder, h.Get(), info)) return false;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) return Refuse(kErrorAccessDenied);
  // Wine deletes by the name the handle was opened on: a link's target. Never that.
  if (IsLink(info.dwFileAttributes)) return Refuse(kErrorStoppedOnSymlink);
  FILE_DISPOSITION_INFORMATION disposition{TRUE};
  IO_STATUS_BLOCK io{};
  const NTSTATUS status =
      NtSetInformationFile(h.Get(), &io, &disposition, sizeof disposition, FileDispositionInformation);
  return NT_SUCCESS(status) || Failed(status);
}

uint32_t Folder::GetAttributes(const std::string& name) const {
  DWORD attributes = 0;
  if (!IsOpen() || !LevelName(name) || !AttributesOf(H(handles_.back()), name, attributes)) return kInvalidAttributes;
  return attributes;
}

bool Folder::SetAttributes(const std::string& name, uint32_t attributes) const {
  if (!IsOpen() || !LevelName(name)) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  Handle h = OpenToChange(H(handles_.back()), name, info);
  if (!h) return false;
  // Set through the handle just looked at, never on a link or a file with other names.
  if (IsLink(info.dwFileAttributes) || (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE))
    return Refuse(kErrorStoppedOnSymlink);
  if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && info.nNumberOfLinks > 1) return Refuse(kErrorTooManyLinks);
  FILE_BASIC_INFO basic{};  // times of zero stay as they are
  basic.FileAttributes = (attributes & ~(faDirectory | faVolumeId)) | FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationByHandle(h.Get(), FileBasicInfo, &basic, sizeof basic) != FALSE;
}

bool Folder::SetLastWriteTime(const std::string& name, int64_t fileTimeUtc) const {
  if (!IsOpen() || !LevelName(name)) return false;
  // The name itself is opened (a link there is not followed) and then refused.
  BY_HANDLE_FILE_INFORMATION info{};
  Handle h = OpenToChange(H(handles_.back()), name, info);
  if (!h) return false;
  if (IsLink(info.dwFileAttributes) || (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE))
    return Refuse(kErrorAccessDenied);
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(fileTimeUtc));
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(fileTimeUtc) >> 32);
  return SetFileTime(h.Get(), nullptr, nullptr, &ft) != FALSE;
}

}  // namespace os
