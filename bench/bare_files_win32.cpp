// The floor of writing many small files under Windows (or Wine): a bare loop of
// CreateFileW, WriteFile and CloseHandle over the files of a list, each folder created once
// (CreateDirectoryW, level by level) when the list reaches it. Every call is checked. The
// bytes are the same for every file (only the file system's cost is measured here).
//
//   bare_files LIST DEST     LIST: lines "folder\name SIZE" (ASCII names), DEST: a folder
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

[[noreturn]] void Fail(const char* what, const std::wstring& path) {
  std::fprintf(stderr, "bare_files: %s failed (error %lu): %ls\n", what, GetLastError(), path.c_str());
  std::exit(1);
}

void CreateLevels(const std::wstring& dest, const std::wstring& folder) {
  for (size_t end = 0; end != std::wstring::npos;) {
    end = folder.find(L'\\', end + 1);
    const std::wstring level = dest + L"\\" + folder.substr(0, end);
    if (!CreateDirectoryW(level.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
      Fail("CreateDirectoryW", level);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: bare_files LIST DEST\n", stderr);
    return 2;
  }
  std::FILE* list = std::fopen(argv[1], "r");
  if (!list) return 1;
  const std::wstring dest = Wide(argv[2]);
  if (!CreateDirectoryW(dest.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    Fail("CreateDirectoryW", dest);
  std::vector<char> bytes(1 << 20, 'q');
  std::wstring lastFolder = L"\\";
  char name[1024];
  unsigned long size = 0;
  while (std::fscanf(list, "%1023s %lu", name, &size) == 2) {
    const std::wstring relative = Wide(name);
    const size_t slash = relative.rfind(L'\\');
    const std::wstring folder = slash == std::wstring::npos ? L"" : relative.substr(0, slash);
    if (folder != lastFolder && !folder.empty()) CreateLevels(dest, folder);
    lastFolder = folder;
    const std::wstring path = dest + L"\\" + relative;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) Fail("CreateFileW", path);
    if (size > bytes.size()) bytes.resize(size, 'q');
    DWORD written = 0;
    if (!WriteFile(h, bytes.data(), size, &written, nullptr) || written != size) Fail("WriteFile", path);
    if (!CloseHandle(h)) Fail("CloseHandle", path);
  }
  std::fclose(list);
  return 0;
}
