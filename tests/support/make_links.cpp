// Writes a package's shortcuts into given folders, for checks by readers outside Wine:
//   make_links <target module> <desktop folder> <program-menu root> <installation folder>
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <string>

#include "env/shortcuts.h"
#include "os/errors.h"
#include "os/text.h"

namespace {
std::string Argument(const wchar_t* text) {
  std::u16string utf16(text, text + wcslen(text));
  return os::Cp1252FromUtf16(utf16);
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: make_links <module> <desktop> <program-menu root> <installation folder>\n");
    return 2;
  }
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  const std::string desktop = Argument(argv[2]), root = Argument(argv[3]);
  int status = 0;
  try {
    env::CreatePackageShortcuts(Argument(argv[1]), Argument(argv[4]), {[&] { return desktop; }, [&] { return root; }});
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", os::Utf8FromCp1252(e.Message).c_str());
    status = 1;
  }
  CoUninitialize();
  return status;
}
