// Shows one message dialog and prints its modal result (also the exit code), so that the
// end-to-end tests can drive the dialog from outside:
//   show_dialog <text> <kind 0-4> <buttons: names joined by +> <caption>
//               [none|owner|topmost] [f10yes|-] [default index]
// "\n" in the text stands for a line break. With "owner" a plain window at 100,100 of
// 600 x 400 owns the dialog; "topmost" makes that window topmost as well.
#include <windows.h>

#include <cstdio>
#include <string>

#include "env/message_dialog.h"
#include "os/text.h"
#include "tests/e2e/programs/arguments.h"

namespace {

std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
      out += "\r\n";
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

TMsgDlgButtons ParseButtons(const std::string& list) {
  TMsgDlgButtons set;
  size_t start = 0;
  for (;;) {
    size_t plus = list.find('+', start);
    std::string name = list.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
    for (int b = 0; b < kMsgDlgButtonCount; ++b)
      if (name == MsgDlgButtonInfo(static_cast<TMsgDlgBtn>(b)).Name) set.Include(static_cast<TMsgDlgBtn>(b));
    if (plus == std::string::npos) return set;
    start = plus + 1;
  }
}

HWND CreateOwner(bool topmost) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"QuorDialogOwner";
  RegisterClassW(&wc);
  HWND owner =
      CreateWindowExW(topmost ? WS_EX_TOPMOST : 0, wc.lpszClassName, L"Propietario", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                      100, 100, 600, 400, nullptr, nullptr, wc.hInstance, nullptr);
  UpdateWindow(owner);
  return owner;
}

}  // namespace

int main() {
  std::vector<std::string> args = CommandLineArguments();
  if (args.size() < 5) {
    std::fprintf(stderr, "usage: show_dialog <text> <kind> <buttons> <caption> [owner] [f10yes] [default]\n");
    return 100;
  }
  auto optional = [&](size_t i, const char* fallback) { return i < args.size() ? args[i] : std::string(fallback); };
  SetApplicationTitle(Es("Instalación Rurar Quor"));
  std::string ownerKind = optional(5, "none");
  HWND owner = ownerKind == "none" ? nullptr : CreateOwner(ownerKind == "topmost");
  if (owner) std::printf("owner_topmost_before=%d\n", (GetWindowLongPtrW(owner, GWL_EXSTYLE) & WS_EX_TOPMOST) ? 1 : 0);
  int result = ShowMessageDialog(Unescape(args[1]), static_cast<TMsgDlgType>(std::stoi(args[2])), ParseButtons(args[3]),
                                 0, owner, optional(6, "-") == "f10yes", args[4], std::stoi(optional(7, "0")));
  std::printf("result=%d\n", result);
  if (owner) {
    bool topmost = GetWindowLongPtrW(owner, GWL_EXSTYLE) & WS_EX_TOPMOST;
    std::printf("owner_topmost_after=%d\n", topmost ? 1 : 0);
    DestroyWindow(owner);
  }
  std::fflush(stdout);
  return result;
}
