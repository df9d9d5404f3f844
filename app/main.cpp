// The program entry of instalar.exe.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include "app/main_form.h"
#include "env/message_dialog.h"
#include "os/text.h"
#include "ui/application.h"

namespace {

// DLLs that load later (by the shell, the common controls, the COM objects) come from the
// system folder only: an installer is started from download folders, where a planted DLL
// must never load. Older systems without the call at least leave the current folder out.
void RestrictDllSearch() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (!setDefault || !setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) SetDllDirectoryW(L"");
}

class ComApartment {
 public:
  ComApartment() : Initialized(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComApartment() {
    if (Initialized) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool Initialized;
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  RestrictDllSearch();
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  ComApartment com;
  SetApplicationTitle(Es("Instalación Rurar Quor"));
  ui::Application().OnException = [](const std::exception& e) { ShowException(e); };
  ui::Guarded([] {
    TForm2 form;
    if (form.RunFlag) ui::Application().Run(form);
  });
  return 0;
}
