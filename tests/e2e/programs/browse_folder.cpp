// Runs the folder browser once and prints whether a folder was chosen and the folder
// argument afterwards (the exit code is 1 when one was chosen):
//   browse_folder <start folder> <new style 0|1> [root]
#include <windows.h>

#include <objbase.h>

#include <cstdio>
#include <string>

#include "env/folder_browser.h"
#include "os/text.h"
#include "tests/e2e/programs/arguments.h"

int main() {
  std::vector<std::string> args = CommandLineArguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: browse_folder <start folder> <new style 0|1> [root]\n");
    return 100;
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::string folder = args[1];
  bool chosen = BrowseForFolder(nullptr, folder, Es("Selecciona el Directorio de Instalación"), args[2] == "1",
                                args.size() > 3 ? args[3] : "");
  std::printf("chosen=%d\nfolder=%s\n", chosen ? 1 : 0, os::Utf8FromCp1252(folder).c_str());
  std::fflush(stdout);
  CoUninitialize();
  return chosen ? 1 : 0;
}
