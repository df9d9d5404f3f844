// The demonstration package's main program: a stand-in for the accounting program, so the
// installer has a real executable with a version resource to check and to link to.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  MessageBoxW(nullptr, L"Rurar Quor 10.05\n\nPrograma de demostraci\u00F3n.", L"Rurar Quor",
              MB_OK | MB_ICONINFORMATION);
  return 0;
}
