// Runs the folder browser once and prints whether a folder was chosen and the folder
// argument afterwards (the exit code is 1 when one was chosen):
//   browse_folder <start folder> <new style 0|1> [root]
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "env/folder_browser.h"
#include "os/text.h"

namespace {

std::string Argument(wchar_t** argv, int argc, int i) {
  if (i >= argc) return "";
  std::wstring w = argv[i];
  return os::Cp1252FromUtf16(std::u16string(w.begin(), w.end()));
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 3) {
    std::fprintf(stderr, "usage: browse_folder <start folder> <new style 0|1> [root]\n");
    return 100;
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::string folder = Argument(argv, argc, 1);
  bool chosen = BrowseForFolder(nullptr, folder, Es("Selecciona el Directorio de Instalación"),
                                Argument(argv, argc, 2) == "1", Argument(argv, argc, 3));
  std::printf("chosen=%d\nfolder=%s\n", chosen ? 1 : 0, os::Utf8FromCp1252(folder).c_str());
  std::fflush(stdout);
  LocalFree(argv);
  CoUninitialize();
  return chosen ? 1 : 0;
}
