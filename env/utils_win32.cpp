/*
 * Answers questions about the machine through the Win32 API. The platform code and major version
 * from GetVersionExW choose the special folder for the program menu, and special folders are
 * resolved through an item list to a path with a trailing backslash. The logon name is read with a
 * size query, then a fill. The in-use test tries an exclusive open. The program version comes from
 * version.dll loaded by full path from the system folder, with its functions looked up at run
 * time, and every failure there raises an OS error that names the file.
 */
#include <windows.h>
#include <shlobj.h>

#include <vector>

#include "env/utils.h"
#include "env/utils_win32.h"
#include "os/errors.h"
#include "os/system.h"
#include "os/text.h"
#include "os/win32/holders.h"
#include "os/win32/path_text.h"

namespace env {

using win32::Narrow;
using win32::Wide;

namespace {

bool QueryWindowsVersion(OSVERSIONINFOW& info) {
  info = OSVERSIONINFOW{};
  // GetVersionExW needs the size field set; the rest is zeroed first.
  info.dwOSVersionInfoSize = sizeof info;
  return GetVersionExW(&info) != FALSE;
}

// version.dll, loaded from the system folder only: never a copy beside the program.
class VersionLibrary {
 public:
  VersionLibrary() {
    wchar_t folder[MAX_PATH];
    UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    // A result of MAX_PATH or more means the buffer was too small. The module then stays null,
    // Function returns null, and GetProgramVersion raises.
    if (length == 0 || length >= MAX_PATH) return;
    std::wstring path = std::wstring(folder, length) + L"\\version.dll";
    // With a full path, this flag makes the DLL's own dependencies search from its folder.
    module_ = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  }
  ~VersionLibrary() {
    if (module_) FreeLibrary(module_);
  }
  // Not copyable, so FreeLibrary runs once per load.
  VersionLibrary(const VersionLibrary&) = delete;
  VersionLibrary& operator=(const VersionLibrary&) = delete;

  template <class F>
  F Function(const char* name) const {
    FARPROC proc = module_ ? GetProcAddress(module_, name) : nullptr;
    // The cast goes through void* to turn the generic FARPROC into the typed function pointer.
    return reinterpret_cast<F>(reinterpret_cast<void*>(proc));
  }

 private:
  HMODULE module_ = nullptr;
};

using GetFileVersionInfoSizeWFn = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
using GetFileVersionInfoWFn = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
using VerQueryValueWFn = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);

[[noreturn]] void RaiseVersionError(uint32_t code, const std::string& path) {
  if (code == ERROR_SUCCESS) code = ERROR_INVALID_DATA;  // never a failure told as success
  os::RaiseOsError(code, path, os::NamePlace::AfterBlankLine);
}

}  // namespace

int32_t GetWindowsPlatform() {
  OSVERSIONINFOW info;
  // For example, NT gives 2; a failed query gives -1.
  return QueryWindowsVersion(info) ? static_cast<int32_t>(info.dwPlatformId) : kPlatformUnknown;
}

std::string GetSpecialFolderPath(int csidl) {
  os::win32::TaskMemory<PIDLIST_ABSOLUTE> items;
  // The status is ignored because a null item list alone marks failure.
  SHGetSpecialFolderLocation(nullptr, csidl, items.Receive());
  if (!items) return std::string();  // only the item list decides, not the status
  wchar_t path[MAX_PATH] = {};
  SHGetPathFromIDListW(items.Get(), path);  // a virtual folder leaves the path empty
  std::string text;
  if (!os::win32::PathText(path, text)) {
    // Any folder id other than the desktop gets the start-menu wording.
    const char* what = csidl == kCsidlDesktopDirectory ? "La carpeta del Escritorio" : "La carpeta del menú Inicio";
    throw Exception(os::win32::UnrepresentablePathMessage(Es(what), path));
  }
  return AddBackslash(text);
}

std::string GetDesktopFolder() { return GetSpecialFolderPath(kCsidlDesktopDirectory); }

std::string GetProgramMenuFolder() {
  OSVERSIONINFOW info;
  if (!QueryWindowsVersion(info)) return std::string();
  // Platform 2 with major version 6 gives 23, NT 10 gives 22, and platform 1 gives 11.
  int csidl = ProgramMenuFolderId(static_cast<int32_t>(info.dwPlatformId), info.dwMajorVersion);
  return csidl < 0 ? std::string() : GetSpecialFolderPath(csidl);
}

std::string GetCurrentUserName() {
  DWORD length = 0;
  // The probe fails by design and sets length to the size needed, terminator included; zero means
  // no name.
  GetUserNameW(nullptr, &length);
  if (length == 0) return "Desconocido";
  // One extra zero guarantees termination whatever the second call writes.
  std::vector<wchar_t> name(length + 1, L'\0');
  if (!GetUserNameW(name.data(), &length)) return "Desconocido";
  return os::UpperLocale(Narrow(std::wstring(name.data())));
}

namespace win32 {
std::wstring CurrentUserWideName() {
  DWORD length = 0;
  GetUserNameW(nullptr, &length);
  if (length == 0) return std::wstring();
  std::vector<wchar_t> name(length + 1, L'\0');
  if (!GetUserNameW(name.data(), &length)) return std::wstring();
  return std::wstring(name.data());
}
}  // namespace win32

bool IsFileInUse(const std::string& path) {
  // Share mode 0 fails on any other open handle. Missing, read-only or denied files fail too and
  // are all reported as in use.
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return true;
  // The handle is only a probe and is closed at once.
  CloseHandle(file);
  return false;
}

double GetProgramVersion(const std::string& path) {
  // The library is freed when this function returns or throws, so the function pointers must not
  // outlive the call.
  VersionLibrary library;
  auto getSize = library.Function<GetFileVersionInfoSizeWFn>("GetFileVersionInfoSizeW");
  auto getInfo = library.Function<GetFileVersionInfoWFn>("GetFileVersionInfoW");
  auto query = library.Function<VerQueryValueWFn>("VerQueryValueW");
  // After a failed load, the last error can be success; RaiseVersionError turns that into
  // ERROR_INVALID_DATA.
  if (!getSize || !getInfo || !query) RaiseVersionError(GetLastError(), path);

  std::wstring widePath = Wide(path);
  DWORD handle = 0;
  DWORD size = getSize(widePath.c_str(), &handle);
  if (size == 0) RaiseVersionError(GetLastError(), path);
  std::vector<unsigned char> block(size);
  if (!getInfo(widePath.c_str(), 0, size, block.data())) RaiseVersionError(GetLastError(), path);

  void* fixed = nullptr;
  UINT fixedSize = 0;
  // The root query "\" returns the fixed block. Its size and signature are checked before any
  // field is read.
  if (!query(block.data(), L"\\", &fixed, &fixedSize) || !fixed || fixedSize < sizeof(VS_FIXEDFILEINFO) ||
      static_cast<const VS_FIXEDFILEINFO*>(fixed)->dwSignature != VS_FFI_SIGNATURE)
    RaiseVersionError(ERROR_INVALID_DATA, path);  // a version block without fixed information
  // For example, 0x00050003 gives 5 + 3/100 = 5.03.
  return VersionValue(static_cast<const VS_FIXEDFILEINFO*>(fixed)->dwFileVersionMS);
}

}  // namespace env
