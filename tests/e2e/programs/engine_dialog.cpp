// Shows one of the extractor's own dialogs with the texts the component gives them, owned
// by an active plain window, and prints the answer:
//   engine_dialog input|password <value>     -> "answer=ok value=<text>" or "answer=cancel"
//   engine_dialog overwrite                  -> "answer=yes|yestoall|no|cancel"
//   engine_dialog error <message>            -> the same
//   engine_dialog box <warning|error|confirmation|information> <text>
#include <windows.h>

#include <cstdio>
#include <string>

#include "app/engine_dialogs_win32.h"
#include "archive/extractor.h"
#include "os/datetime.h"
#include "os/text.h"
#include "tests/e2e/programs/arguments.h"

namespace {

HWND CreateOwner() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"QuorEngineDialogOwner";
  RegisterClassW(&wc);
  // Registers a plain window class that hands every message to the default procedure, then shows a
  // 400 x 300 window at 40,40 and makes it the foreground and active window, so an active plain
  // window exists while the dialog is up.
  HWND owner = CreateWindowExW(0, wc.lpszClassName, L"Propietario", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 400, 300,
                               nullptr, nullptr, wc.hInstance, nullptr);
  UpdateWindow(owner);
  SetForegroundWindow(owner);
  SetActiveWindow(owner);
  return owner;
}

// Maps Yes, YesToAll and No to their printed names; every other answer falls to the default and
// prints as "cancel".
const char* AnswerName(archive::DialogAnswer answer) {
  switch (answer) {
    case archive::DialogAnswer::Yes: return "yes";
    case archive::DialogAnswer::YesToAll: return "yestoall";
    case archive::DialogAnswer::No: return "no";
    default: return "cancel";
  }
}

os::TDateTime Date(int year, int month, int day, int hour, int minute) {
  os::DateTimeParts parts;
  parts.Year = year, parts.Month = month, parts.Day = day, parts.Hour = hour, parts.Minute = minute;
  os::TDateTime value = 0;
  os::EncodeDateTime(parts, value);
  return value;
}

}  // namespace

int main() {
  std::vector<std::string> args = CommandLineArguments();
  // With no kind given, the program prints its usage and exits with 2.
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: engine_dialog input|password|overwrite|error|box ...\n");
    return 2;
  }
  // Returns an empty string for a missing position, so "engine_dialog box" alone shows an empty
  // warning box: an empty arg(2) selects Warning and an empty arg(3) gives the text.
  auto arg = [&](size_t i) { return i < args.size() ? args[i] : std::string(); };
  // The dialogs are declared before the extractor, so they are destroyed after it, while the
  // extractor still holds their address.
  Win32EngineDialogs dialogs;
  archive::TExtractor extractor;
  extractor.SetDialogs(&dialogs);  // the component applies its texts to them
  HWND owner = CreateOwner();
  // An unknown kind matches no branch, leaves out empty, prints an empty line and still exits with
  // 0.
  const std::string& kind = args[1];
  std::string out;
  if (kind == "input" || kind == "password") {
    // Starts as the given text; the call edits it by reference, and it is printed only when the
    // dialog returns true.
    std::string value = arg(2);
    const std::string caption = Es("Mensaje de Sistema");
    bool ok = kind == "input" ? dialogs.InputQuery(caption, Es("Introduzca Directorio del archivo."), value)
                              : dialogs.InputPassword(caption, Es("Clave de desencripción:"), value);
    out = ok ? "answer=ok value=" + os::Utf8FromCp1252(value) : "answer=cancel";
  } else if (kind == "overwrite") {
    // A long existing path against a short incoming one, with different sizes and dates, so both
    // sides of the question show distinct values.
    archive::DialogFile existing{"C:\\QUOR\\RURAR\\Programa\\Informes\\Trimestrales\\RESUMEN-ANUAL.DAT", 1234567,
                                 Date(2012, 6, 1, 8, 30)};
    archive::DialogFile incoming{"Programa\\Informes\\Trimestrales\\RESUMEN-ANUAL.DAT", 2048, Date(2013, 1, 21, 12, 0)};
    out = std::string("answer=") + AnswerName(dialogs.AskOverwrite(existing, incoming));
  } else if (kind == "error") {
    archive::DialogFile entry{"Programa\\RURAR.EXE", 5242880, Date(2013, 1, 21, 12, 0)};
    out = std::string("answer=") + AnswerName(dialogs.AskContinue(os::Cp1252FromUtf8(arg(2)), entry));
  } else if (kind == "box") {
    const std::string k = arg(2);
    archive::MessageKind messageKind = k == "error"          ? archive::MessageKind::Error
                                       : k == "confirmation" ? archive::MessageKind::Confirmation
                                       : k == "information"  ? archive::MessageKind::Information
                                                             : archive::MessageKind::Warning;
    dialogs.ShowMessageBox(os::Cp1252FromUtf8(arg(3)), messageKind);
    // The box returns no answer here, so "ok" is always printed.
    out = "answer=ok";
  }
  std::printf("%s\n", out.c_str());
  std::fflush(stdout);
  // The exit code is 0 whatever the answer; the tests read the answer only from standard output.
  DestroyWindow(owner);
  return 0;
}
