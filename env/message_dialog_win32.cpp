// TMessageForm: the message dialog, built at run time from real child windows (an icon, a
// word-wrapping static text and push buttons) so that screen readers and test automation
// read it like any dialog.
#include "env/message_dialog.h"

#include <algorithm>
#include <array>
#include <vector>

#include "os/errors.h"
#include "os/system.h"
#include "os/text.h"
#include "os/win32/holders.h"
#include "os/win32/wide.h"

namespace {

using os::win32::Wide;

std::string& TitleStore() {
  static std::string title;
  return title;
}

constexpr wchar_t kClassName[] = L"TMessageForm";
constexpr int kFirstButtonId = 100;  // clear of IDOK and IDCANCEL, which the dialog manager sends

// System icons by kind: exclamation, stop sign, information, question mark, none.
constexpr int kKindIcons[] = {32515, 32513, 32516, 32514, 0};

// Caption width plus 14 per button, measured once with the dialog font and kept.
std::array<int, kMsgDlgButtonCount>& ButtonWidthCache() {
  static std::array<int, kMsgDlgButtonCount> widths{};
  return widths;
}

using FontHandle = os::win32::GdiObject<HFONT>;

FontHandle CreateMessageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  HFONT font = nullptr;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
    font = CreateFontIndirectW(&metrics.lfMessageFont);
  if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  return FontHandle(font);
}

int CachedButtonWidth(TMsgDlgBtn button, HDC dc) {
  int& width = ButtonWidthCache()[button];
  if (width == 0) {
    std::wstring caption = Wide(MsgDlgButtonInfo(button).Caption);
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, caption.c_str(), -1, &r, DT_CALCRECT | DT_LEFT | DT_SINGLELINE);
    width = r.right - r.left + 14;
  }
  return width;
}

bool KeyIsDown(int key) { return GetKeyState(key) < 0; }
bool NoShiftKeys() { return !KeyIsDown(VK_SHIFT) && !KeyIsDown(VK_CONTROL) && !KeyIsDown(VK_MENU); }

// Disables the thread's other enabled top-level windows while a modal window is up, and
// enables them again on every path.
class ThreadWindowsDisabled {
 public:
  explicit ThreadWindowsDisabled(HWND modal) : modal_(modal) {
    EnumThreadWindows(GetCurrentThreadId(), &Collect, reinterpret_cast<LPARAM>(this));
    for (HWND w : disabled_) EnableWindow(w, FALSE);
  }
  ~ThreadWindowsDisabled() {
    for (HWND w : disabled_)
      if (IsWindow(w)) EnableWindow(w, TRUE);
  }
  ThreadWindowsDisabled(const ThreadWindowsDisabled&) = delete;
  ThreadWindowsDisabled& operator=(const ThreadWindowsDisabled&) = delete;

 private:
  static BOOL CALLBACK Collect(HWND w, LPARAM self) {
    auto* me = reinterpret_cast<ThreadWindowsDisabled*>(self);
    if (w != me->modal_ && IsWindowVisible(w) && IsWindowEnabled(w)) me->disabled_.push_back(w);
    return TRUE;
  }
  HWND modal_;
  std::vector<HWND> disabled_;
};

// A topmost owner steps down while the dialog is up, so that the dialog is never hidden
// behind it, and is topmost again once the dialog is gone.
class OwnerTopmostLowered {
 public:
  explicit OwnerTopmostLowered(HWND owner)
      : owner_(owner && (GetWindowLongPtrW(owner, GWL_EXSTYLE) & WS_EX_TOPMOST) ? owner : nullptr) {
    if (owner_) SetWindowPos(owner_, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  ~OwnerTopmostLowered() {
    if (owner_ && IsWindow(owner_))
      SetWindowPos(owner_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  OwnerTopmostLowered(const OwnerTopmostLowered&) = delete;
  OwnerTopmostLowered& operator=(const OwnerTopmostLowered&) = delete;

 private:
  HWND owner_;
};

class TMessageForm {
 public:
  TMessageForm(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons, const MessageDialogOptions& options);
  ~TMessageForm() {
    if (handle_) DestroyWindow(handle_);
  }
  TMessageForm(const TMessageForm&) = delete;
  TMessageForm& operator=(const TMessageForm&) = delete;

  int ShowModal();

 private:
  struct ButtonDialog {
    HWND Handle;
    TMsgDlgBtn Button;
    bool Default;
    bool Cancel;
  };

  static void RegisterClassOnce();
  static LRESULT CALLBACK WindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  HWND CreateChild(const wchar_t* cls, const std::wstring& text, DWORD style, const DlgRect& r, int id);
  bool PreviewKey(const MSG& msg);
  void ButtonClicked(const ButtonDialog& b);
  const ButtonDialog* FindButton(HWND wnd) const;
  void CenterOnOwner();

  HWND owner_;
  HWND handle_ = nullptr;
  FontHandle font_;
  std::vector<ButtonDialog> buttons_;
  int helpContext_;
  bool f10MeansYes_;
  int modalResult_ = mrNone;
};

void TMessageForm::RegisterClassOnce() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &WindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;
  if (!RegisterClassExW(&wc)) {
    const uint32_t code = os::LastError();
    if (code != ERROR_CLASS_ALREADY_EXISTS) os::RaiseOsError(code);
  }
  registered = true;
}

TMessageForm::TMessageForm(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons,
                           const MessageDialogOptions& options)
    : owner_(options.Owner ? GetAncestor(options.Owner, GA_ROOT) : nullptr),
      font_(CreateMessageFont()),
      helpContext_(options.HelpContext),
      f10MeansYes_(options.F10MeansYes) {
  RegisterClassOnce();

  MessageDialogMetrics m;
  m.HasIcon = kKindIcons[kind] != 0;
  m.Buttons = buttons;
  // The message is shown as it stands: '&' in a path or a message is not an accelerator.
  std::wstring message = Wide(text);
  {
    os::win32::MemoryDC dc(nullptr);
    if (!dc) os::RaiseLastOsError();
    os::win32::SelectedObject measuringFont(dc.Get(), font_.Get());
    SIZE average{};
    const wchar_t letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    GetTextExtentPoint32W(dc.Get(), letters, 52, &average);
    m.CharWidth = average.cx / 52;
    m.CharHeight = average.cy;
    // Half the screen wide; the height grows with the word-wrapped lines. The terminating
    // character is measured with the text.
    RECT textRect{0, 0, GetSystemMetrics(SM_CXSCREEN) / 2, 0};
    DrawTextW(dc.Get(), message.c_str(), static_cast<int>(message.size()) + 1, &textRect,
              DT_EXPANDTABS | DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    m.TextWidth = textRect.right - textRect.left;
    m.TextHeight = textRect.bottom - textRect.top;
    for (TMsgDlgBtn b : buttons.Members())
      m.WidestButtonCaption = std::max(m.WidestButtonCaption, CachedButtonWidth(b, dc.Get()));
  }
  MessageDialogLayout layout = LayoutMessageDialog(m, options.DefaultIndex);

  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | DS_MODALFRAME;
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CONTROLPARENT;
  RECT frame{0, 0, layout.ClientWidth, layout.ClientHeight};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  std::wstring title = Wide(options.Caption.empty() ? ApplicationTitle() : options.Caption);
  handle_ = CreateWindowExW(exStyle, kClassName, title.c_str(), style, 0, 0, frame.right - frame.left,
                            frame.bottom - frame.top, owner_, nullptr, GetModuleHandleW(nullptr), this);
  if (!handle_) os::RaiseLastOsError();
  SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
  SetWindowContextHelpId(handle_, static_cast<DWORD>(helpContext_));

  if (m.HasIcon) {
    HWND image = CreateChild(L"STATIC", L"", SS_ICON, layout.Icon, 0);
    HICON icon = static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCEW(kKindIcons[kind]), IMAGE_ICON, kMsgDlgIconSize,
                                               kMsgDlgIconSize, LR_SHARED));
    SendMessageW(image, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    SetWindowPos(image, nullptr, layout.Icon.Left, layout.Icon.Top, kMsgDlgIconSize, kMsgDlgIconSize,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  CreateChild(L"STATIC", message, SS_LEFT | SS_NOPREFIX, layout.Text, 0);

  for (const MessageDialogButtonPlace& place : layout.Buttons) {
    const TMsgDlgButtonInfo& info = MsgDlgButtonInfo(place.Button);
    DWORD buttonStyle = WS_TABSTOP | (place.Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    HWND button = CreateChild(L"BUTTON", Wide(info.Caption), buttonStyle, place.Bounds, kFirstButtonId + place.Button);
    buttons_.push_back({button, place.Button, place.Default, place.Cancel});
  }
  // The default button takes tab position 0: first in the tab order, and focused first.
  for (const ButtonDialog& b : buttons_)
    if (b.Default) {
      SetWindowPos(b.Handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      break;
    }
  HMENU menu = GetSystemMenu(handle_, FALSE);
  for (UINT item : {SC_RESTORE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE}) DeleteMenu(menu, item, MF_BYCOMMAND);
}

HWND TMessageForm::CreateChild(const wchar_t* cls, const std::wstring& text, DWORD style, const DlgRect& r, int id) {
  HWND child =
      CreateWindowExW(0, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, r.Left, r.Top, r.Width, r.Height, handle_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (!child) os::RaiseLastOsError();
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
  return child;
}

void TMessageForm::CenterOnOwner() {
  RECT own;
  RECT self;
  GetWindowRect(handle_, &self);
  int width = self.right - self.left;
  int height = self.bottom - self.top;
  HMONITOR monitor;
  if (owner_ && IsWindowVisible(owner_) && !IsIconic(owner_)) {
    GetWindowRect(owner_, &own);
    monitor = MonitorFromWindow(owner_, MONITOR_DEFAULTTONEAREST);
  } else {
    own = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    monitor = MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY);
  }
  int x = own.left + (own.right - own.left - width) / 2;
  int y = own.top + (own.bottom - own.top - height) / 2;
  // Never partly off the monitor: the buttons must stay reachable.
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(monitor, &info)) {
    x = std::max(std::min(x, static_cast<int>(info.rcWork.right) - width), static_cast<int>(info.rcWork.left));
    y = std::max(std::min(y, static_cast<int>(info.rcWork.bottom) - height), static_cast<int>(info.rcWork.top));
  }
  SetWindowPos(handle_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

const TMessageForm::ButtonDialog* TMessageForm::FindButton(HWND wnd) const {
  for (const ButtonDialog& b : buttons_)
    if (b.Handle == wnd) return &b;
  return nullptr;
}

void TMessageForm::ButtonClicked(const ButtonDialog& b) { modalResult_ = MsgDlgButtonInfo(b.Button).ModalResult; }

// Keys are seen by the dialog before its controls: F10, Enter and Escape.
bool TMessageForm::PreviewKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  if (msg.hwnd != handle_ && !IsChild(handle_, msg.hwnd)) return false;
  switch (msg.wParam) {
    case VK_F10:
      if (!NoShiftKeys()) return false;
      if (f10MeansYes_) modalResult_ = mrYes;
      return true;
    case VK_RETURN: {
      if (!NoShiftKeys()) return false;
      const ButtonDialog* target = FindButton(GetFocus());
      for (size_t i = 0; !target && i < buttons_.size(); ++i)
        if (buttons_[i].Default) target = &buttons_[i];
      if (target) SendMessageW(target->Handle, BM_CLICK, 0, 0);
      return true;
    }
    case VK_ESCAPE:
      if (!NoShiftKeys()) return false;
      for (const ButtonDialog& b : buttons_)
        if (b.Cancel) {
          SendMessageW(b.Handle, BM_CLICK, 0, 0);
          break;
        }
      return true;
  }
  return false;
}

int TMessageForm::ShowModal() {
  CenterOnOwner();
  {
    ThreadWindowsDisabled disabled(handle_);
    ShowWindow(handle_, SW_SHOW);
    SetForegroundWindow(handle_);
    HWND first = GetNextDlgTabItem(handle_, nullptr, FALSE);
    SetFocus(first ? first : handle_);
    while (modalResult_ == mrNone) {
      MSG msg;
      BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      if (got == 0) {
        // The program is ending: hand the quit on to the outer loop and close as cancelled.
        PostQuitMessage(static_cast<int>(msg.wParam));
        modalResult_ = mrCancel;
        break;
      }
      if (got < 0) {
        modalResult_ = mrCancel;
        break;
      }
      if (PreviewKey(msg) || IsDialogMessageW(handle_, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // The owner is enabled again before the dialog goes, so that it gets the activation back.
  }
  ShowWindow(handle_, SW_HIDE);
  if (owner_ && IsWindow(owner_)) SetActiveWindow(owner_);
  return modalResult_;
}

LRESULT CALLBACK TMessageForm::WindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    static_cast<TMessageForm*>(create->lpCreateParams)->handle_ = wnd;
  }
  auto* form = reinterpret_cast<TMessageForm*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
  if (!form) return DefWindowProcW(wnd, msg, wParam, lParam);
  try {
    return form->HandleMessage(msg, wParam, lParam);
  } catch (const std::exception& e) {
    ShowException(e);
  } catch (...) {
    ShowErrorBox(Es("Error inesperado"));
  }
  return 0;
}

LRESULT TMessageForm::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED)
        if (const ButtonDialog* b = FindButton(reinterpret_cast<HWND>(lParam))) ButtonClicked(*b);
      return 0;
    case WM_CLOSE:  // the close box, Alt+F4
      modalResult_ = mrCancel;
      return 0;
    case WM_SETCURSOR:
      // The arrow over the dialog and its buttons, whatever cursor the program has set.
      if (LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        return TRUE;
      }
      break;
    case WM_NCDESTROY: {
      HWND wnd = handle_;
      SetWindowLongPtrW(wnd, GWLP_USERDATA, 0);
      handle_ = nullptr;
      return DefWindowProcW(wnd, msg, wParam, lParam);
    }
  }
  return DefWindowProcW(handle_, msg, wParam, lParam);
}

}  // namespace

void SetApplicationTitle(const std::string& title) { TitleStore() = title; }

std::string ApplicationTitle() { return TitleStore(); }

int ShowMessageDialog(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons,
                      const MessageDialogOptions& options) {
  // Declared first, so that the owner is topmost again only after the dialog is destroyed.
  OwnerTopmostLowered lowered(options.Owner ? GetAncestor(options.Owner, GA_ROOT) : nullptr);
  // The program ships no help: a "Help" button would do nothing, so it is left out like
  // the program-specific buttons the installer never shows.
  buttons.Exclude(mbHelp);
  TMessageForm form(text, kind, buttons, options);
  return form.ShowModal();
}

int ShowMessageDialog(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext, HWND owner,
                      bool f10MeansYes, const std::string& caption, int defaultIndex) {
  return ShowMessageDialog(text, kind, buttons,
                           {.Owner = owner,
                            .Caption = caption,
                            .F10MeansYes = f10MeansYes,
                            .DefaultIndex = defaultIndex,
                            .HelpContext = helpContext});
}

void ShowErrorBox(const std::string& text) {
  std::wstring message = Wide(text);
  std::wstring title = Wide(ApplicationTitle());
  // Owned by the active window, which gets the activation back afterwards; without one,
  // modal to all the thread's windows.
  HWND owner = GetActiveWindow();
  MessageBoxW(owner, message.c_str(), title.c_str(), MB_OK | MB_ICONERROR | (owner ? MB_APPLMODAL : MB_TASKMODAL));
}

void ShowException(const std::exception& e) {
  if (dynamic_cast<const EAbort*>(&e)) return;
  ShowErrorBox(e.what());
}
