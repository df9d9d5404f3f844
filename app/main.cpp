// The program entry of instalar.exe.
#include <windows.h>

#include <commctrl.h>

#include "app/logic/command_line.h"
#include "app/logic/unattended.h"
#include "app/main_form.h"
#include "env/message_dialog.h"
#include "env/utils.h"
#include "os/path.h"
#include "os/text.h"
#include "os/win32/holders.h"
#include "os/win32/wide.h"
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

// A program of the window subsystem has no console of its own: it writes to its
// redirected output, or to the console of the program that started it. False when there
// is neither.
bool WriteToConsole(const std::string& text) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!out || out == INVALID_HANDLE_VALUE || GetFileType(out) == FILE_TYPE_UNKNOWN) {
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
    out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
  }
  DWORD mode = 0, written = 0;
  if (GetConsoleMode(out, &mode)) {
    const std::wstring wide = os::win32::Wide(text + "\r\n");
    return WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0;
  }
  const std::string utf8 = os::Utf8FromCp1252(text + "\r\n");
  return WriteFile(out, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr) != 0;
}

// The usage for /? and for a refused line: on the console when there is one; otherwise in
// a message box, except with /S, which never shows a window.
int ShowUsage(const app::CommandLine& arguments) {
  std::string program = "instalar.exe";
  try {
    program = os::ExtractFileName(OwnExecutablePath());
  } catch (const Exception&) {
  }
  const bool refused = !arguments.Error.empty();
  const std::string text = (refused ? arguments.Error + "\r\n\r\n" : std::string()) + app::UsageText(program);
  if (!WriteToConsole(text) && !arguments.Silent)
    MessageBoxW(nullptr, os::win32::Wide(text).c_str(), os::win32::Wide(ApplicationTitle()).c_str(),
                MB_OK | (refused ? MB_ICONERROR : MB_ICONINFORMATION));
  return refused ? app::kExitBadArguments : app::kExitInstalled;
}

// /S: no window, no dialog, no message loop; the exit code tells the result.
int RunSilent(const app::CommandLine& arguments) {
  // Nor may the system ask: no "insert a disk" box for a drive that is not ready, and no
  // fault box that would keep a crashed run waiting instead of ending with its code.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  std::string ownPath;
  try {
    ownPath = OwnExecutablePath();
  } catch (const Exception& e) {
    WriteToConsole(e.Message);
    return app::kExitFailed;
  }
  std::string logRefusal;
  const int code =
      app::RunUnattended(arguments, ownPath, env::GetWindowsPlatform(), app::WindowsEnvironment(), &logRefusal);
  if (code == app::kExitBadArguments && arguments.Error.empty()) WriteToConsole(logRefusal);
  return code;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  RestrictDllSearch();
  SetApplicationTitle(Es("Instalación Rurar Quor"));
  const app::CommandLine arguments = app::ParseCommandLine(os::win32::Narrow(GetCommandLineW()));
  if (arguments.Help || (!arguments.Error.empty() && !arguments.Silent)) return ShowUsage(arguments);
  os::win32::ComApartment com;
  if (arguments.Silent) {
    if (!arguments.Error.empty()) ShowUsage(arguments);
    return RunSilent(arguments);
  }

  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  ui::Application().OnException = [](const std::exception& e) { ShowException(e); };
  ui::Guarded([&arguments] {
    TForm2 form(OwnExecutablePath(), arguments.Folder);
    if (form.RunFlag) ui::Application().Run(form);
  });
  return 0;
}
