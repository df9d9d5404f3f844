/*
 * Inspects the entries of a folder being packed on Windows. Each entry is opened for its
 * attributes on the reparse point itself, which gives its kind and its volume-and-index identity.
 * A link is then opened a second time, following it, to get its final target's kind, identity and
 * normalized path, with the long-path prefix removed.
 */
#include <windows.h>

#include <vector>

#include "os/win32/wide.h"
#include "tools/quorpack/source_entry.h"

namespace quorpack {

namespace {

// Opens Path for its attributes only, shared with everyone; the reparse point itself
// unless Follow.
HANDLE OpenEntry(const std::string& path, bool follow) {
  return CreateFileW(os::win32::Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
}

bool Inspect(HANDLE h, SourceKind& kind, os::FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return false;
  // The reparse attribute is tested before the directory one, so a directory junction is reported
  // as a Link, not a Folder.
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
    kind = SourceKind::Link;
  else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
    kind = SourceKind::Folder;
  else
    kind = GetFileType(h) == FILE_TYPE_DISK ? SourceKind::File : SourceKind::Other;
  // The 64-bit file index is rebuilt from its two halves and paired with the volume serial number.
  identity = {info.dwVolumeSerialNumber, static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
  return true;
}

// The final path of an open handle, without the "\\?\" prefix ("\\?\UNC\" becomes "\\").
std::string FinalPath(HANDLE h) {
  // The first call, with no buffer, returns the size needed including the terminator. The second
  // returns the length without it, so a larger value means the path grew between the calls.
  const DWORD needed = GetFinalPathNameByHandleW(h, nullptr, 0, FILE_NAME_NORMALIZED);
  if (needed == 0) return std::string();
  std::vector<wchar_t> buffer(needed + 1);
  const DWORD length = GetFinalPathNameByHandleW(h, buffer.data(), needed + 1, FILE_NAME_NORMALIZED);
  if (length == 0 || length > needed) return std::string();
  std::wstring path(buffer.data(), length);
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0)
    path = L"\\\\" + path.substr(8);
  else if (path.rfind(L"\\\\?\\", 0) == 0)
    path = path.substr(4);
  while (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return os::win32::Narrow(path);
}

}  // namespace

std::string ResolvedSourcePath(const std::string& path) {
  HANDLE h = OpenEntry(path, true);
  if (h == INVALID_HANDLE_VALUE) return std::string();
  std::string resolved = FinalPath(h);
  CloseHandle(h);
  return resolved;
}

SourceEntry InspectSourceEntry(const std::string& path) {
  SourceEntry entry;
  // The attribute by name as well as on the handle: either may be the one that shows it.
  const DWORD byName = GetFileAttributesW(os::win32::Wide(path).c_str());
  if (byName == INVALID_FILE_ATTRIBUTES) return entry;
  HANDLE h = OpenEntry(path, false);
  if (h == INVALID_HANDLE_VALUE) return entry;
  const bool read = Inspect(h, entry.Kind, entry.Identity);
  CloseHandle(h);
  // A handle whose information cannot be read gives a fresh Missing entry rather than a
  // half-filled one.
  if (!read) return SourceEntry();
  if (byName & FILE_ATTRIBUTE_REPARSE_POINT) entry.Kind = SourceKind::Link;
  if (entry.Kind != SourceKind::Link) return entry;
  h = OpenEntry(path, true);
  if (h == INVALID_HANDLE_VALUE) return entry;  // a broken link or a loop
  // Inspect writes kind and identity only when the information is read, so a failed read leaves
  // TargetKind Missing and the link's own identity.
  if (Inspect(h, entry.TargetKind, entry.Identity)) entry.Target = FinalPath(h);
  CloseHandle(h);
  // A target with no final path is reported Missing, although Identity already holds the target's
  // by then.
  if (entry.Target.empty()) entry.TargetKind = SourceKind::Missing;
  return entry;
}

}  // namespace quorpack
