/*
 * Builds a top-level window whose client area has the given layout size, and runs the form's
 * dialog behaviour. Tab moves between controls, Return and Escape click the default or cancel
 * button, and the form has key preview. Focus is kept across activation and timers tick. Buttons
 * and timers register with their form, and PreviewKeyMessage is the way in for key messages,
 * finding the form from the target's root window.
 */
#include "ui/form.h"

#include <algorithm>

#include "ui/application.h"
#include "ui/button.h"
#include "ui/dpi.h"
#include "ui/timer.h"

namespace ui {

// The layout bounds are the client size at the origin; the window's outer size comes from the
// style below.
TForm::TForm(const wchar_t* className, std::string name, const std::string& caption, const FormStyle& style)
    : TContainer(nullptr, std::move(name), {0, 0, style.ClientWidth, style.ClientHeight}), layered_(style.AlphaBlend) {
  // The icon is resource 1 of the program; if it cannot be loaded the class gets a null icon.
  HICON icon = LoadIconW(Application().Instance(), MAKEINTRESOURCEW(1));
  RegisterOwnClass(className, icon);
  DWORD windowStyle = WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX |
                      (style.Borderless ? WS_POPUP : WS_OVERLAPPED | WS_CAPTION | WS_BORDER);
  DWORD exStyle = WS_EX_CONTROLPARENT | WS_EX_APPWINDOW | (style.AlphaBlend ? WS_EX_LAYERED : 0);
  RECT r{0, 0, Scale(style.ClientWidth), Scale(style.ClientHeight)};
  // The frame is added around the scaled client area and the rectangle moved to 0,0: e.g. 400x300
  // with a 3-pixel border and a 20-pixel caption gives 406x326.
  AdjustWindowRectEx(&r, windowStyle, FALSE, exStyle);
  OffsetRect(&r, -r.left, -r.top);
  CreateOwnWindow(className, windowStyle, exStyle, caption, &r);
  // Alpha is applied only to a layered window, and stays at 255 until SetAlphaBlendValue.
  if (layered_) SetLayeredWindowAttributes(Handle(), 0, alpha_, LWA_ALPHA);
}

TForm::~TForm() = default;

void TForm::Show() {
  // Centred on the primary screen only the first time, so a later Show keeps wherever the form was
  // moved.
  if (!shownOnce_) {
    shownOnce_ = true;
    RECT r;
    GetWindowRect(Handle(), &r);
    int width = r.right - r.left;
    int height = r.bottom - r.top;
    SetWindowPos(Handle(), nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(Handle(), SW_SHOWNORMAL);
  // Brought to the foreground and painted at once, without waiting for the queue.
  SetForegroundWindow(Handle());
  UpdateWindow(Handle());
}

void TForm::Hide() { ShowWindow(Handle(), SW_HIDE); }

void TForm::Close() {
  bool canClose = true;
  // The handler can set canClose to false to keep the form open.
  if (OnCloseQuery) OnCloseQuery(*this, canClose);
  if (!canClose) return;
  // The main form ends the application; any other form is only hidden and can be shown again.
  if (Application().MainForm() == this)
    Application().Terminate();
  else
    Hide();
}

void TForm::SetAlphaBlendValue(BYTE value) {
  alpha_ = value;
  // Stored even when the form is not layered, where it has no effect.
  if (layered_) SetLayeredWindowAttributes(Handle(), 0, alpha_, LWA_ALPHA);
}

void TForm::AddButton(TButton* button) { buttons_.push_back(button); }

// std::erase removes every occurrence, duplicates included.
void TForm::RemoveButton(TButton* button) { std::erase(buttons_, button); }

void TForm::AddTimer(TTimer* timer) { timers_.push_back(timer); }

void TForm::RemoveTimer(TTimer* timer) { std::erase(timers_, timer); }

void TForm::UpdateDefaultLook() {
  // The focused window counts only when it is a button of this form; then only it gets the default
  // look, otherwise each button shows its own default state.
  TButton* focused = dynamic_cast<TButton*>(FromHandle(GetFocus()));
  if (focused && focused->ParentForm() != this) focused = nullptr;
  for (TButton* b : buttons_) b->SetDefaultLook(focused ? b == focused : b->Default());
}

void TForm::FocusFirstControl() {
  // The first tab stop among the children; with none, the form itself takes focus.
  HWND first = GetNextDlgTabItem(Handle(), nullptr, FALSE);
  ::SetFocus(first ? first : Handle());
}

bool TForm::DialogKey(WORD key, TShiftState shift) {
  switch (key) {
    case VK_TAB: {
      // Tab with Ctrl or Alt is not a dialog key.
      if (shift.Ctrl || shift.Alt) return false;
      // Shift reverses the direction; Tab is consumed even when there is no next control.
      HWND next = GetNextDlgTabItem(Handle(), GetFocus(), shift.Shift);
      if (next) ::SetFocus(next);
      return true;
    }
    case VK_RETURN:
    case VK_ESCAPE: {
      // Return and Escape act only without modifiers.
      if (!shift.Empty()) return false;
      TButton* target = nullptr;
      if (key == VK_RETURN) {
        // Return prefers a focused button of this form, then the first default button in
        // registration order; Escape takes the first cancel button.
        if (auto* focused = dynamic_cast<TButton*>(FromHandle(GetFocus())); focused && focused->ParentForm() == this)
          target = focused;
        for (size_t i = 0; !target && i < buttons_.size(); ++i)
          if (buttons_[i]->Default()) target = buttons_[i];
      } else {
        for (size_t i = 0; !target && i < buttons_.size(); ++i)
          if (buttons_[i]->Cancel()) target = buttons_[i];
      }
      // A target that cannot take focus (hidden or disabled, itself or a parent) leaves the key
      // unconsumed.
      if (!target || !target->CanFocus()) return false;
      target->Click();
      return true;
    }
  }
  return false;
}

// The order is that of a dialog: the dialog keys first (unless the focused control wants the
// key itself), then the form's preview, then the focused control's own handler.
bool TForm::PreviewKey(const MSG& msg) {
  WORD key = static_cast<WORD>(msg.wParam);
  TShiftState shift = TShiftState::Current();
  // WM_GETDLGCODE asks the target window which keys it wants for itself.
  LRESULT wants = SendMessageW(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg));
  // Only Tab, Return and Escape are dialog keys; for any other key the mask is 0, so the test
  // passes and DialogKey returns false.
  UINT mask = key == VK_TAB ? DLGC_WANTTAB : (key == VK_RETURN || key == VK_ESCAPE) ? DLGC_WANTALLKEYS : 0;
  if (!(wants & mask) && DialogKey(key, shift)) return true;
  if (KeyPreview && OnKeyDown) {
    OnKeyDown(*this, key, shift);
    // A key that reads zero after the handler counts as consumed.
    if (key == 0) return true;
  }
  TControl* focused = FromHandle(msg.hwnd);
  // When the form itself has focus, its OnKeyDown does not run a second time.
  if (focused && focused != this && focused->OnKeyDown) {
    focused->OnKeyDown(*focused, key, shift);
    if (key == 0) return true;
  }
  return false;
}

bool TForm::PreviewKeyMessage(const MSG& msg) {
  // Key-down messages only, Alt combinations (system keys) included.
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  // The form owns the root window of the message's target; keys of windows without a form pass
  // through.
  auto* form = dynamic_cast<TForm*>(FromHandle(GetAncestor(msg.hwnd, GA_ROOT)));
  if (!form) return false;
  bool consumed = true;  // a handler that failed has had its say
  Guarded([&] { consumed = form->PreviewKey(msg); });
  return consumed;
}

bool TForm::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (msg) {
    case WM_CLOSE:
      Close();
      result = 0;
      return true;
    case WM_ACTIVATE:
      // On deactivation the focused child is remembered; on activation of a form that is not
      // minimised, focus returns to it or to the first control.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(Handle(), focus)) savedFocus_ = focus;
      } else if (!IsIconic(Handle())) {
        // The saved window must still exist, be a child of this form and be enabled.
        if (savedFocus_ && IsWindow(savedFocus_) && IsChild(Handle(), savedFocus_) && IsWindowEnabled(savedFocus_))
          ::SetFocus(savedFocus_);
        else
          FocusFirstControl();
        if (OnActivate) OnActivate(*this);
      }
      result = 0;
      return true;
    case WM_TIMER:
      // Timers are told apart by the id in wParam; the first match ticks.
      for (TTimer* timer : timers_)
        if (timer->Id() == wParam) {
          timer->Tick();
          break;
        }
      // WM_TIMER is answered even when no timer matches.
      result = 0;
      return true;
  }
  return TContainer::HandleMessage(msg, wParam, lParam, result);
}

}  // namespace ui
