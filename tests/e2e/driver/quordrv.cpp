// quordrv: drives the installer's windows for the end-to-end tests, from inside the same Wine
// prefix. It reads one command per line on standard input (fields separated by tabs, text in
// UTF-8) and answers each with one line of JSON on standard output. Every wait has a timeout.
//
// The commands, their arguments and answers: kCommands below.
#include <windows.h>

#include <commctrl.h>

#include <tlhelp32.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "os/text.h"
#include "os/win32/wide.h"

namespace {

// Commands and answers are UTF-8, converted whole (names outside code page 1252 included).
std::wstring Wide(const std::string& utf8) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}
std::string Utf8(const std::wstring& text) {
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string Number(long long value) { return std::to_string(value); }
long long HandleValue(HWND w) { return static_cast<long long>(reinterpret_cast<uintptr_t>(w)); }
HWND ToHandle(const std::string& s) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::stoull(s))); }
std::string Error(const std::string& what) { return std::string("{\"error\":") + Quote(what) + "}"; }
std::string Rect(const RECT& r) {
  return std::string("[") + Number(r.left) + "," + Number(r.top) + "," + Number(r.right - r.left) + "," +
         Number(r.bottom - r.top) + "]";
}

std::wstring ClassOf(HWND w) {
  wchar_t name[256] = L"";
  GetClassNameW(w, name, 256);
  return name;
}

// WM_GETTEXT, which the owning thread answers (so an edit gives its current text).
std::wstring TextOf(HWND w) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(w, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 3000, &length)) return L"";
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(w, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 3000,
                      &copied);
  text.resize(copied);
  return text;
}

// The component name the installer publishes on its windows, if any.
std::wstring NameOf(HWND w) {
  auto atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(GetPropW(w, L"Quor.Name")));
  wchar_t name[256] = L"";
  if (atom) GlobalGetAtomNameW(atom, name, 256);
  return name;
}

RECT RelativeTo(HWND w, HWND to) {
  RECT r;
  GetWindowRect(w, &r);
  MapWindowPoints(nullptr, to, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

DWORD ProcessOf(HWND w) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  return pid;
}

template <class Predicate>
bool WaitFor(DWORD timeoutMs, Predicate done, DWORD periodMs = 20) {
  DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    if (GetTickCount() - start >= timeoutMs) return false;
    Sleep(periodMs);
  }
}

// A find answers as soon as the window is up (the benchmark times programs up to their
// windows): it looks every 5 ms, and a look for a class is one question to the window
// server, not one per top-level window.
constexpr DWORD kFindPeriodMs = 5;

struct FindRequest {
  std::wstring Class, Title;
  DWORD Pid;
  HWND Found = nullptr;
};

BOOL CALLBACK FindTop(HWND w, LPARAM param) {
  auto* request = reinterpret_cast<FindRequest*>(param);
  if (!IsWindowVisible(w)) return TRUE;
  if (request->Pid && ProcessOf(w) != request->Pid) return TRUE;
  if (!request->Class.empty() && ClassOf(w) != request->Class) return TRUE;
  if (!request->Title.empty() && TextOf(w) != request->Title) return TRUE;
  request->Found = w;
  return FALSE;
}

std::map<DWORD, HANDLE> Processes;

std::string Start(const std::vector<std::string>& args) {
  std::wstring exe = Wide(args[1]);
  std::wstring line = std::wstring(L"\"") + exe + L"\"";
  if (args.size() > 2 && !args[2].empty()) {
    line += L" ";
    line += Wide(args[2]);
  }
  std::wstring folder = args.size() > 3 ? Wide(args[3]) : L"";
  std::wstring output = args.size() > 4 ? Wide(args[4]) : L"";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  HANDLE out = INVALID_HANDLE_VALUE;
  if (!output.empty()) {
    // The program's standard output and error go to the file.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    out = CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return Error(std::string("cannot create ") + args[4]);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out;
    si.hStdError = out;
  }
  DWORD flags = 0;
  if (args.size() > 5 && args[5] == "detached") {
    // As a program started from the desktop: Wine would otherwise hand the driver's own
    // standard handles to the child.
    flags = DETACHED_PROCESS;
    if (out == INVALID_HANDLE_VALUE) si.dwFlags = STARTF_USESTDHANDLES;  // all three null
  }
  PROCESS_INFORMATION pi{};
  BOOL created = CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, out != INVALID_HANDLE_VALUE, flags, nullptr,
                                folder.empty() ? nullptr : folder.c_str(), &si, &pi);
  DWORD error = GetLastError();
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  if (!created) return Error(std::string("CreateProcess failed: ") + Number(error));
  CloseHandle(pi.hThread);
  Processes[pi.dwProcessId] = pi.hProcess;
  return std::string("{\"pid\":") + Number(pi.dwProcessId) + "}";
}

std::string Find(const std::vector<std::string>& args) {
  FindRequest request{Wide(args[1]), Wide(args[2]), static_cast<DWORD>(std::stoul(args[3]))};
  const wchar_t* cls = request.Class.empty() ? nullptr : request.Class.c_str();
  bool found = WaitFor(
      static_cast<DWORD>(std::stoul(args[4])),
      [&] {
        request.Found = nullptr;
        if (!cls)
          EnumWindows(&FindTop, reinterpret_cast<LPARAM>(&request));
        else
          for (HWND w = FindWindowExW(nullptr, nullptr, cls, nullptr);
               w && FindTop(w, reinterpret_cast<LPARAM>(&request)); w = FindWindowExW(nullptr, w, cls, nullptr)) {
          }
        return request.Found != nullptr;
      },
      kFindPeriodMs);
  if (!found) return Error("timeout");
  return std::string("{\"hwnd\":") + Number(HandleValue(request.Found)) + "}";
}

std::string WindowInfo(HWND w) {
  if (!IsWindow(w)) return Error("no such window");
  RECT r, client;
  GetWindowRect(w, &r);
  GetClientRect(w, &client);
  POINT origin{0, 0};
  ClientToScreen(w, &origin);
  BYTE alpha = 255;
  DWORD flags = 0;
  COLORREF key = 0;
  bool layered = GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_LAYERED;
  if (layered && !GetLayeredWindowAttributes(w, &key, &alpha, &flags)) alpha = 255;
  std::ostringstream out;
  out << "{\"hwnd\":" << HandleValue(w) << ",\"class\":" << Quote(Utf8(ClassOf(w)))
      << ",\"text\":" << Quote(Utf8(TextOf(w))) << ",\"rect\":" << Rect(r) << ",\"client\":[" << client.right << ","
      << client.bottom << "],\"client_origin\":[" << origin.x << "," << origin.y
      << "],\"style\":" << GetWindowLongPtrW(w, GWL_STYLE) << ",\"exstyle\":" << GetWindowLongPtrW(w, GWL_EXSTYLE)
      << ",\"owner\":" << HandleValue(GetWindow(w, GW_OWNER)) << ",\"pid\":" << ProcessOf(w)
      << ",\"visible\":" << (IsWindowVisible(w) ? "true" : "false")
      << ",\"enabled\":" << (IsWindowEnabled(w) ? "true" : "false") << ",\"layered\":" << (layered ? "true" : "false")
      << ",\"alpha\":" << static_cast<int>(alpha) << ",\"screen\":[" << GetSystemMetrics(SM_CXSCREEN) << ","
      << GetSystemMetrics(SM_CYSCREEN) << "]}";
  return out.str();
}

struct ControlList {
  HWND Top;
  std::vector<std::string> Items;
};

BOOL CALLBACK ListChild(HWND w, LPARAM param) {
  auto* list = reinterpret_cast<ControlList*>(param);
  HWND parent = GetParent(w);
  std::ostringstream out;
  out << "{\"hwnd\":" << HandleValue(w) << ",\"parent\":" << HandleValue(parent)
      << ",\"class\":" << Quote(Utf8(ClassOf(w))) << ",\"name\":" << Quote(Utf8(NameOf(w)))
      << ",\"text\":" << Quote(Utf8(TextOf(w))) << ",\"rect\":" << Rect(RelativeTo(w, list->Top))
      << ",\"prect\":" << Rect(RelativeTo(w, parent)) << ",\"style\":" << GetWindowLongPtrW(w, GWL_STYLE)
      << ",\"exstyle\":" << GetWindowLongPtrW(w, GWL_EXSTYLE) << ",\"id\":" << GetWindowLongPtrW(w, GWLP_ID)
      << ",\"enabled\":" << (IsWindowEnabled(w) ? "true" : "false")
      << ",\"visible\":" << (IsWindowVisible(w) ? "true" : "false") << "}";
  list->Items.push_back(out.str());
  return TRUE;
}

std::string Controls(HWND w) {
  if (!IsWindow(w)) return Error("no such window");
  ControlList list{w, {}};
  EnumChildWindows(w, &ListChild, reinterpret_cast<LPARAM>(&list));
  std::string out = "{\"controls\":[";
  for (size_t i = 0; i < list.Items.size(); ++i) {
    if (i) out += ",";
    out += list.Items[i];
  }
  return out + "]}";
}

HWND FocusOf(HWND w, HWND* active = nullptr, DWORD* flags = nullptr) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &info)) return nullptr;
  if (active) *active = info.hwndActive;
  if (flags) *flags = info.flags;
  return info.hwndFocus;
}

// The size of a control's text on one line, as a label draws it, in the font the caller
// describes (a font handle cannot be read from another process), and the face the system
// matched for that description.
std::string TextSize(HWND w, const std::wstring& faceName, int height, bool bold) {
  if (!IsWindow(w)) return Error("no such window");
  LOGFONTW description{};
  description.lfHeight = height;
  description.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  description.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(description.lfFaceName, faceName.c_str(), LF_FACESIZE);
  HFONT own = CreateFontIndirectW(&description);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, own);
  const std::wstring text = TextOf(w);
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
  wchar_t face[LF_FACESIZE] = L"";
  GetTextFaceW(dc, LF_FACESIZE, face);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(own);
  std::ostringstream out;
  out << "{\"width\":" << r.right - r.left << ",\"height\":" << r.bottom - r.top << ",\"face\":" << Quote(Utf8(face))
      << "}";
  return out.str();
}

// The text of a tree view's selected item ("" when none). The item is read through a
// buffer in the tree's own process: its messages take pointers there.
std::string TreeSelection(HWND tree) {
  if (!IsWindow(tree)) return Error("no such window");
  DWORD_PTR item = 0;
  if (!SendMessageTimeoutW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0, SMTO_ABORTIFHUNG, 3000, &item))
    return Error("TVM_GETNEXTITEM timed out");
  if (!item) return "{\"text\":\"\"}";
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, ProcessOf(tree));
  if (!process) return Error("cannot open the tree's process");
  constexpr int kChars = 520;
  auto* remote = static_cast<uint8_t*>(
      VirtualAllocEx(process, nullptr, sizeof(TVITEMW) + kChars * sizeof(wchar_t), MEM_COMMIT, PAGE_READWRITE));
  std::string answer = Error("cannot read the selected item");
  TVITEMW query{};
  query.mask = TVIF_TEXT;
  query.hItem = reinterpret_cast<HTREEITEM>(item);
  query.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(TVITEMW));
  query.cchTextMax = kChars;
  wchar_t text[kChars] = L"";
  DWORD_PTR read = 0;
  if (remote && WriteProcessMemory(process, remote, &query, sizeof(query), nullptr) &&
      SendMessageTimeoutW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 3000, &read) &&
      read && ReadProcessMemory(process, remote + sizeof(TVITEMW), text, sizeof(text), nullptr)) {
    text[kChars - 1] = 0;
    answer = std::string("{\"text\":") + Quote(Utf8(text)) + "}";
  }
  if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return answer;
}

std::string Click(HWND w) {
  if (!IsWindow(w)) return Error("no such window");
  if (ClassOf(w) == L"Button") {
    PostMessageW(w, BM_CLICK, 0, 0);
  } else {
    RECT r;
    GetClientRect(w, &r);
    LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
    PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(w, WM_LBUTTONUP, 0, at);
  }
  return "{\"ok\":true}";
}

std::string Key(HWND w, UINT vk) {
  if (!IsWindow(w)) return Error("no such window");
  HWND target = FocusOf(w);
  if (!target) target = w;
  UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
  bool system = vk == VK_F10 || vk == VK_MENU;
  PostMessageW(target, system ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, 1 | (scan << 16));
  PostMessageW(target, system ? WM_SYSKEYUP : WM_KEYUP, vk, 1 | (scan << 16) | (3u << 30));
  return std::string("{\"ok\":true,\"target\":") + Number(HandleValue(target)) + "}";
}

// Real input, as a person's mouse: moves the pointer to the client point and presses or
// releases a button there.
std::string Mouse(const std::vector<std::string>& args) {
  HWND w = ToHandle(args[1]);
  POINT p{std::stoi(args[2]), std::stoi(args[3])};
  if (w) ClientToScreen(w, &p);
  SetCursorPos(p.x, p.y);
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = MulDiv(p.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = MulDiv(p.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  const std::string& button = args[4];
  const std::string& action = args[5];
  if (action != "move") {
    bool down = action == "down";
    if (button == "right")
      input.mi.dwFlags |= down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
    else if (button == "middle")
      input.mi.dwFlags |= down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP;
    else
      input.mi.dwFlags |= down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  }
  if (SendInput(1, &input, sizeof(input)) != 1) return Error("SendInput failed");
  return std::string("{\"ok\":true,\"screen\":[") + Number(p.x) + "," + Number(p.y) + "]}";
}

std::string WaitExit(DWORD pid, DWORD timeoutMs) {
  auto it = Processes.find(pid);
  HANDLE process =
      it != Processes.end() ? it->second : OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid);
  if (!process) return Error("no such process");
  DWORD waited = WaitForSingleObject(process, timeoutMs);
  if (waited != WAIT_OBJECT_0) {
    if (it == Processes.end()) CloseHandle(process);
    return Error("timeout");
  }
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  if (it == Processes.end()) CloseHandle(process);
  return std::string("{\"exit_code\":") + Number(code) + "}";
}

// Suspends or resumes every thread of a process.
std::string SuspendThreads(DWORD pid, bool suspend) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return Error("no thread snapshot");
  THREADENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  int count = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != pid) continue;
    HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID);
    if (!thread) continue;
    if ((suspend ? SuspendThread(thread) : ResumeThread(thread)) != static_cast<DWORD>(-1)) ++count;
    CloseHandle(thread);
  }
  CloseHandle(snapshot);
  if (count == 0) return Error("no thread of that process");
  return std::string("{\"threads\":") + Number(count) + "}";
}

std::string SampleAlpha(HWND w, DWORD pid, DWORD timeoutMs, int stop) {
  auto it = Processes.find(pid);
  if (it == Processes.end()) return Error("no such process");
  std::string values;
  int last = -1;
  DWORD start = GetTickCount();
  while (WaitForSingleObject(it->second, 0) == WAIT_TIMEOUT && IsWindow(w)) {
    BYTE alpha = 0;
    DWORD flags = 0;
    COLORREF key = 0;
    if (GetLayeredWindowAttributes(w, &key, &alpha, &flags) && alpha != last) {
      if (!values.empty()) values += ",";
      values += Number(alpha);
      last = alpha;
      if (alpha == stop) break;
    }
    if (GetTickCount() - start >= timeoutMs) return Error("timeout");
    Sleep(2);
  }
  return std::string("{\"values\":[") + values + "]}";
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

std::string Send(const std::vector<std::string>& a) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(ToHandle(a[1]), static_cast<UINT>(std::stoul(a[2])), static_cast<WPARAM>(std::stoull(a[3])),
                           static_cast<LPARAM>(std::stoll(a[4])), SMTO_ABORTIFHUNG, 3000, &result))
    return Error("the message timed out");
  return std::string("{\"result\":") + Number(static_cast<long long>(result)) + "}";
}

std::string SetText(const std::vector<std::string>& a) {
  std::wstring text = Wide(a[2]);
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(ToHandle(a[1]), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG,
                           3000, &result))
    return Error("WM_SETTEXT timed out");
  return "{\"ok\":true}";
}

std::string Focus(const std::vector<std::string>& a) {
  HWND active = nullptr;
  DWORD flags = 0;
  HWND focus = FocusOf(ToHandle(a[1]), &active, &flags);
  return std::string("{\"focus\":") + Number(HandleValue(focus)) + ",\"active\":" + Number(HandleValue(active)) +
         ",\"foreground\":" + Number(HandleValue(GetForegroundWindow())) + ",\"flags\":" + Number(flags) + "}";
}

std::string Post(const std::vector<std::string>& a) {
  PostMessageW(ToHandle(a[1]), static_cast<UINT>(std::stoul(a[2])), static_cast<WPARAM>(std::stoull(a[3])),
               static_cast<LPARAM>(std::stoll(a[4])));
  return "{\"ok\":true}";
}

std::string WaitGone(const std::vector<std::string>& a) {
  HWND w = ToHandle(a[1]);
  if (!WaitFor(static_cast<DWORD>(std::stoul(a[2])), [&] { return !IsWindow(w) || !IsWindowVisible(w); }))
    return Error("timeout");
  return "{\"gone\":true}";
}

std::string Kill(const std::vector<std::string>& a) {
  auto it = Processes.find(static_cast<DWORD>(std::stoul(a[1])));
  if (it == Processes.end()) return Error("no such process");
  TerminateProcess(it->second, 99);
  WaitForSingleObject(it->second, 5000);
  return "{\"ok\":true}";
}

using DriverWords = std::vector<std::string>;

// A command: its name, what it does with its fields (the name first) and its arguments,
// which also say how many fields it needs: one per <argument> outside [optional] ones.
struct CommandRunner {
  const char* Name;
  std::string (*Handler)(const DriverWords&);
  const char* Usage;
};

const CommandRunner kCommands[] = {
    // -> {"pid":N}; detached: no console and no standard handles of the driver
    {"start", Start, "<exe> [<arguments>] [<folder>] [<output file>] [detached]"},
    // -> {"hwnd":N}: a visible top-level window
    {"find", Find, "<class> <title> <pid> <ms>"},
    // -> its class, text, rectangles, styles, alpha
    {"window", [](const DriverWords& a) { return WindowInfo(ToHandle(a[1])); }, "<hwnd>"},
    // -> {"controls":[...]}: every child window
    {"controls", [](const DriverWords& a) { return Controls(ToHandle(a[1])); }, "<hwnd>"},
    // a button click (BM_CLICK), or a mouse click
    {"click", [](const DriverWords& a) { return Click(ToHandle(a[1])); }, "<hwnd>"},
    // -> {"width","height","face"}: its text on one line in that font, and the face matched
    {"textsize",
     [](const DriverWords& a) { return TextSize(ToHandle(a[1]), Wide(a[2]), std::stoi(a[3]), a[4] == "1"); },
     "<hwnd> <face> <height> <0|1 bold>"},
    // -> {"text":...}: the selected item of a tree view
    {"treeselection", [](const DriverWords& a) { return TreeSelection(ToHandle(a[1])); }, "<hwnd>"},
    // -> {"result":N}
    {"send", Send, "<hwnd> <message> <wparam> <lparam>"},
    // every thread of the process: messages posted meanwhile wait in its queue together
    {"suspend", [](const DriverWords& a) { return SuspendThreads(static_cast<DWORD>(std::stoul(a[1])), true); },
     "<pid>"},
    {"resume", [](const DriverWords& a) { return SuspendThreads(static_cast<DWORD>(std::stoul(a[1])), false); },
     "<pid>"},
    // the key, posted to the focused control
    {"key", [](const DriverWords& a) { return Key(ToHandle(a[1]), static_cast<UINT>(std::stoul(a[2]))); },
     "<hwnd> <virtual-key>"},
    // real input at client coordinates (screen coordinates when hwnd is 0)
    {"mouse", Mouse, "<hwnd> <x> <y> <left|right|middle> <down|up|move>"},
    {"settext", SetText, "<hwnd> <text>"},
    {"gettext",
     [](const DriverWords& a) { return std::string("{\"text\":") + Quote(Utf8(TextOf(ToHandle(a[1])))) + "}"; },
     "<hwnd>"},
    // the focused and the active window of its thread, and its state flags (moving, menus)
    {"focus", Focus, "<hwnd>"},
    {"post", Post, "<hwnd> <message> <wparam> <lparam>"},
    {"wait_gone", WaitGone, "<hwnd> <ms>"},
    {"wait_exit",
     [](const DriverWords& a) {
       return WaitExit(static_cast<DWORD>(std::stoul(a[1])), static_cast<DWORD>(std::stoul(a[2])));
     },
     "<pid> <ms>"},
    // -> the alpha values seen until the process ends (or the alpha reaches stop)
    {"sample_alpha",
     [](const DriverWords& a) {
       return SampleAlpha(ToHandle(a[1]), static_cast<DWORD>(std::stoul(a[2])), static_cast<DWORD>(std::stoul(a[3])),
                          a.size() > 4 ? std::stoi(a[4]) : -1);
     },
     "<hwnd> <pid> <ms> [<stop>]"},
    {"kill", Kill, "<pid>"},
    // and "quit", which main handles
};

// The fields a usage asks for, the command's name included.
size_t FieldsNeeded(const char* usage) {
  size_t fields = 1;
  int optional = 0;
  for (const char* c = usage; *c; ++c) {
    if (*c == '[')
      ++optional;
    else if (*c == ']')
      --optional;
    else if (*c == '<' && optional == 0)
      ++fields;
  }
  return fields;
}

std::string Run(const DriverWords& a) {
  for (const CommandRunner& command : kCommands) {
    if (a[0] != command.Name) continue;
    if (a.size() < FieldsNeeded(command.Usage))
      throw std::invalid_argument(a[0] + " needs " + std::to_string(FieldsNeeded(command.Usage) - 1) +
                                  " arguments: " + a[0] + " " + command.Usage);
    return command.Handler(a);
  }
  return Error(std::string("unknown command ") + a[0]);
}

}  // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> args = Split(line);
    if (args[0] == "quit") break;
    std::string reply;
    try {
      reply = Run(args);
    } catch (const std::exception& e) {
      reply = Error(std::string("bad command: ") + e.what());
    }
    std::fwrite(reply.data(), 1, reply.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  for (auto& process : Processes) CloseHandle(process.second);
  return 0;
}
