/*
 * Test helpers for the Windows environment tests: scratch folders under the system's temporary
 * folder, byte-for-byte file reads and writes, and attribute and entry queries. Paths are taken as
 * code page 1252 text and converted to UTF-16 for the wide Windows calls. A global test
 * environment sets up the component object model on the test thread before any test runs and shuts
 * it down afterwards. Scratch folders are named per process and per construction, end in a
 * backslash, and are deleted with their contents when destroyed.
 */
#include "tests/win/env/env_fixture.h"

#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include "os/path.h"
#include "os/text.h"

namespace envtest {

// Each UTF-16 unit becomes one wchar_t, which is 16 bits on Windows, so the copy loses nothing.
std::wstring Wide(const std::string& cp1252) {
  std::u16string utf16 = os::Utf16FromCp1252(cp1252);
  return std::wstring(utf16.begin(), utf16.end());
}

namespace {

std::string Narrow(const std::wstring& wide) { return os::Cp1252FromUtf16(std::u16string(wide.begin(), wide.end())); }

// Depth first. Attributes are reset before each delete so read-only entries can go too. Failures
// are ignored, so the final RemoveDirectoryW silently leaves any folder that still holds
// something.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = folder + L"\\" + name;
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(path);
      else
        DeleteFileW(path.c_str());
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  RemoveDirectoryW(folder.c_str());
}

// The shell-link object needs the component object model on this thread, as the
// installer's start-up provides it.
class ComApartment : public ::testing::Environment {
 public:
  // SUCCEEDED also accepts S_FALSE, which is returned when the thread already has the model.
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
  void TearDown() override { CoUninitialize(); }
};
::testing::Environment* const kComApartment = ::testing::AddGlobalTestEnvironment(new ComApartment);

}  // namespace

// The static counter keeps folders of one process apart, e.g. process 1234 gets "quor-env-1234-1",
// then "-2". Removing first clears a leftover from an earlier process with the same id.
ScratchFolder::ScratchFolder() {
  static int counter = 0;
  wchar_t temp[MAX_PATH];
  DWORD length = GetTempPathW(MAX_PATH, temp);
  // A result of MAX_PATH or more is the size that was needed, so the path did not fit.
  if (length == 0 || length >= MAX_PATH) throw std::runtime_error("no temporary folder");
  std::wstring folder = std::wstring(temp, length) + L"quor-env-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                        std::to_wstring(++counter);
  RemoveTree(folder);
  if (!CreateDirectoryW(folder.c_str(), nullptr)) throw std::runtime_error("cannot create a scratch folder");
  path_ = Narrow(folder) + "\\";
}

ScratchFolder::~ScratchFolder() {
  // Processes that the shell starts after saving a link inherit our current folder; a
  // test that worked from inside the scratch folder waits until they have gone.
  const std::wstring folder = Wide(path_.substr(0, path_.size() - 1));
  // Up to 100 tries 50 ms apart, about five seconds; after that the folder is left without an
  // error.
  for (int attempt = 0; attempt < 100; ++attempt) {
    RemoveTree(folder);
    if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    Sleep(50);
  }
}

// Creates each prefix that ends in a backslash, in order: "A\B\" creates A, then A\B. Prefixes
// that already exist just fail. Text after the last backslash is not created.
std::string ScratchFolder::Make(const std::string& relative) const {
  for (size_t pos = relative.find('\\'); pos != std::string::npos; pos = relative.find('\\', pos + 1))
    CreateDirectoryW(Wide(path_ + relative.substr(0, pos)).c_str(), nullptr);
  return path_ + relative;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  HANDLE file =
      CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path);
  DWORD written = 0;
  BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  // The handle is closed before any throw, and a short write counts as a failure.
  if (!CloseHandle(file) || !ok || written != bytes.size()) throw std::runtime_error("cannot write " + path);
}

std::string ReadBytes(const std::string& path) {
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
  std::string bytes;
  char buffer[4096];
  DWORD count = 0;
  while (ReadFile(file, buffer, sizeof buffer, &count, nullptr) && count > 0) bytes.append(buffer, count);
  CloseHandle(file);
  return bytes;
}

int EntryCount(const std::string& folder) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(Wide(os::AddBackslash(folder) + "*").c_str(), &found);
  int entries = 0;
  if (find == INVALID_HANDLE_VALUE) return 0;
  do {
    std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") ++entries;
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return entries;
}

uint32_t Attributes(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()); }

bool FileThere(const std::string& path) {
  uint32_t attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderThere(const std::string& path) {
  uint32_t attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ProgramFolder() {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::string file = Narrow(std::wstring(path, length));
  // Keeps the trailing backslash; if there is none, npos + 1 wraps to 0 and the result is empty.
  return file.substr(0, file.find_last_of('\\') + 1);
}

}  // namespace envtest
