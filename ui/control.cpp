/*
 * Gives each component one window and sends that window's messages back to the component. A window
 * of a component class attaches its component on WM_NCCREATE from the create parameter. A
 * system-class window is attached right after creation and then subclassed by swapping its window
 * procedure. Attach links the component into the process-wide list that FromHandle walks for every
 * message; Dispatch hands each message to HandleMessage and otherwise to the system or default
 * procedure. On WM_NCDESTROY it detaches after the default handling, and components that paint
 * themselves draw through a shared off-screen bitmap.
 */
#include "ui/control.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "os/errors.h"
#include "os/scope_guards.h"
#include "os/system.h"
#include "os/win32/holders.h"
#include "ui/application.h"
#include "ui/container.h"
#include "ui/dpi.h"
#include "ui/form.h"

namespace ui {

namespace {

// The component name as a global atom: readable by automation in other processes.
constexpr wchar_t kNameProp[] = L"Quor.Name";

}  // namespace

TControl::TControl(TContainer* parent, std::string name, const TBounds& bounds)
    : parentControl_(parent), controlName_(std::move(name)), layoutBounds_(bounds) {
  // A component takes its parent's font when it is built; a later SetFont changes only this
  // component's font.
  if (parent) controlFont_ = parent->Font();
}

TControl::~TControl() {
  // Destroying the window sends WM_NCDESTROY, which Dispatch answers by detaching, so the
  // component leaves the list before its memory goes.
  if (wnd_) DestroyWindow(wnd_);
}

// The components with a window, in a list through themselves, looked up for every message
// their windows get. Kept in the process: a window property is asked of the window server
// each time (under Wine a round trip to its server process), and so is the chain of
// comctl32's subclassing. The components' windows live on the thread of the message loop,
// which alone uses the list; a window has a few dozen components.
TControl* TControl::FirstAttached = nullptr;

TControl* TControl::FromHandle(HWND wnd) {
  if (!wnd) return nullptr;
  // A window not created by a component gives null, and so does one that has not yet reached
  // WM_NCCREATE.
  for (TControl* c = FirstAttached; c; c = c->nextAttached_)
    if (c->wnd_ == wnd) return c;
  return nullptr;
}

TForm* TControl::ParentForm() const {
  const TControl* c = this;
  while (c->parentControl_) c = c->parentControl_;
  // Null when the root of the parent chain is not a TForm.
  return dynamic_cast<TForm*>(const_cast<TControl*>(c));
}

void TControl::RegisterOwnClass(const wchar_t* cls, HICON icon) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  // A class already registered in this instance is kept as it is, so every component of that class
  // can call this each time; the first icon given stays.
  if (GetClassInfoExW(Application().Instance(), cls, &wc)) return;
  // cbSize is set again before registering, whatever the failed lookup left in wc.
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &OwnWindowProc;
  wc.hInstance = Application().Instance();
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = icon;
  wc.lpszClassName = cls;
  if (!RegisterClassExW(&wc)) os::RaiseLastOsError();
}

void TControl::CreateOwnWindow(const wchar_t* cls, DWORD style, DWORD exStyle, const std::string& text,
                               const RECT* topLevelRect) {
  // Child windows take the layout bounds scaled to the screen DPI; a top-level window takes the
  // given rectangle in device pixels, unscaled.
  RECT r = topLevelRect ? *topLevelRect : ScaleBounds(layoutBounds_);
  HWND parent = parentControl_ ? parentControl_->Handle() : nullptr;
  std::wstring caption = Wide(text);
  // this travels as the create parameter, which OwnWindowProc reads on WM_NCCREATE; WS_CHILD is
  // added only when there is a parent window.
  HWND wnd = CreateWindowExW(exStyle, cls, caption.c_str(), style | (parent ? WS_CHILD : 0), r.left, r.top,
                             r.right - r.left, r.bottom - r.top, parent, nullptr, Application().Instance(), this);
  // The handle is not stored here, because the component was attached and wnd_ set inside the
  // call.
  if (!wnd) os::RaiseLastOsError();
}

void TControl::CreateSystemWindow(const wchar_t* cls, DWORD style, DWORD exStyle, const std::string& text) {
  RECT r = ScaleBounds(layoutBounds_);
  std::wstring caption = Wide(text);
  // No create parameter is passed: the component attaches only after the call returns, so messages
  // sent during creation reach the system class's procedure alone.
  HWND wnd = CreateWindowExW(exStyle, cls, caption.c_str(), style | WS_CHILD, r.left, r.top, r.right - r.left,
                             r.bottom - r.top, parentControl_->Handle(), nullptr, Application().Instance(), nullptr);
  if (!wnd) os::RaiseLastOsError();
  // Attach comes before the subclassing, so FromHandle finds the component from the first message
  // the new procedure sees.
  Attach(wnd);
  // Subclassed by replacing the window procedure: comctl32's subclass chain would ask the
  // window server for its property on every message.
  SetLastError(0);
  // The call returns the old procedure, or zero on failure; clearing the last error first makes
  // the raised error this call's own.
  systemProc_ =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SystemWindowProc)));
  if (!systemProc_) os::RaiseLastOsError();
}

void TControl::Attach(HWND wnd) {
  wnd_ = wnd;
  // Pushed at the front, so the newest window is found first.
  nextAttached_ = FirstAttached;
  FirstAttached = this;
  if (!controlName_.empty()) {
    std::wstring name = Wide(controlName_);
    // The name is published as a global atom's number in a window property, which other processes
    // can read; if the atom cannot be added, no property is set.
    nameAtom_ = GlobalAddAtomW(name.c_str());
    if (nameAtom_) SetPropW(wnd, kNameProp, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(nameAtom_)));
  }
  // The window starts with the component's font, without a redraw (FALSE).
  SendMessageW(wnd, WM_SETFONT, reinterpret_cast<WPARAM>(controlFont_.Handle()), FALSE);
}

void TControl::Detach() {
  // The original procedure goes back first, so any later message goes straight to the system
  // class.
  if (systemProc_) SetWindowLongPtrW(wnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(systemProc_));
  // Unlinks through the link pointers, so removing the head needs no special case; a component not
  // in the list leaves it unchanged.
  for (TControl** link = &FirstAttached; *link; link = &(*link)->nextAttached_)
    if (*link == this) {
      *link = nextAttached_;
      break;
    }
  nextAttached_ = nullptr;
  // The property is removed before the atom is released; global atoms are reference-counted, so a
  // name shared by two windows lasts until both let go.
  RemovePropW(wnd_, kNameProp);
  if (nameAtom_) GlobalDeleteAtom(nameAtom_);
  nameAtom_ = 0;
  systemProc_ = nullptr;
  // From here on Handle() is null, and the methods that check wnd_ (Invalidate, Focused, SetFont's
  // message) do nothing.
  wnd_ = nullptr;
}

LRESULT CALLBACK TControl::OwnWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE is the first message carrying the create parameter; attaching here lets this same
  // message reach Dispatch below, while earlier messages get DefWindowProcW.
  if (msg == WM_NCCREATE) {
    auto* control = static_cast<TControl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    if (control) control->Attach(wnd);
  }
  if (TControl* control = FromHandle(wnd)) return control->Dispatch(msg, wParam, lParam);
  return DefWindowProcW(wnd, msg, wParam, lParam);
}

LRESULT CALLBACK TControl::SystemWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Without a component or a saved system procedure there is nothing to forward to, so the message
  // gets the default handling.
  if (TControl* control = FromHandle(wnd); control && control->systemProc_)
    return control->Dispatch(msg, wParam, lParam);
  return DefWindowProcW(wnd, msg, wParam, lParam);
}

LRESULT TControl::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The default handling of the last message runs while the component is still attached and
  // subclassed; only then does it detach, and HandleMessage never sees this message.
  if (msg == WM_NCDESTROY) {
    LRESULT result = DefaultHandler(msg, wParam, lParam);
    Detach();
    return result;
  }
  LRESULT result = 0;
  bool handled = false;
  // handled is set only when HandleMessage returns, so if Guarded comes back after a failure the
  // message gets the default handling.
  Guarded([&] { handled = HandleMessage(msg, wParam, lParam, result); });
  return handled ? result : DefaultHandler(msg, wParam, lParam);
}

LRESULT TControl::DefaultHandler(UINT msg, WPARAM wParam, LPARAM lParam) {
  // A subclassed system window goes on to its class's own procedure; a window of a component class
  // goes to DefWindowProcW.
  return systemProc_ ? CallWindowProcW(systemProc_, wnd_, msg, wParam, lParam)
                     : DefWindowProcW(wnd_, msg, wParam, lParam);
}

bool TControl::MouseDown(TMouseButton button, LPARAM lParam) {
  // x and y are client-relative and pass through short, so points left of or above the window,
  // seen while the mouse is captured, stay negative.
  if (OnMouseDown) OnMouseDown(*this, button, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
  // False even with a handler, so the message still gets the default handling, such as focus or a
  // system button's press.
  return false;
}

void TControl::Paint(HDC) {}

namespace {

// The off-screen bitmap of the buffered paints, kept from one paint to the next: under Wine
// creating the bitmap costs more than most controls' paints. It grows to the largest client
// area painted.
class PaintBuffer {
 public:
  // Runs draw on the buffer's DC, at least width x height, in the DC's first state; false,
  // without drawing, while the buffer is in use (a paint within a paint).
  bool Draw(HDC target, int width, int height, const std::function<void(HDC)>& draw) {
    // A paint within a paint gets false, and PaintBuffered then uses a bitmap of its own, so the
    // outer paint's picture is not overwritten.
    if (inUse_) return false;
    // The memory DC is made compatible with the first target and kept for every later paint.
    if (!memory_) memory_.emplace(target);
    // Each side grows to the larger of old and new, e.g. 300x100 then 200x150 gives 300x150; the
    // old bitmap is deselected before it is replaced, and a smaller request reuses the bitmap.
    if (width > width_ || height > height_) {
      selected_.reset();
      width_ = std::max(width, width_);
      height_ = std::max(height, height_);
      bitmap_ = os::win32::GdiObject<HBITMAP>(CreateCompatibleBitmap(target, width_, height_));
      selected_.emplace(memory_->Get(), bitmap_.Get());
    }
    inUse_ = true;
    const int saved = SaveDC(memory_->Get());
    // The restore runs on every exit, an exception from draw included, and clears inUse_ so the
    // buffer can be used again.
    os::ScopeExit release([this, saved] {
      RestoreDC(memory_->Get(), saved);
      inUse_ = false;
    });
    draw(memory_->Get());
    return true;
  }

 private:
  std::optional<os::win32::MemoryDC> memory_;
  os::win32::GdiObject<HBITMAP> bitmap_;
  std::optional<os::win32::SelectedObject> selected_;
  int width_ = 0, height_ = 0;
  bool inUse_ = false;
};

// Paints through a bitmap at least the size of the client area, then copies what needs
// painting.
void PaintBuffered(HWND wnd, HDC target, const RECT& update, const std::function<void(HDC)>& paint) {
  // One buffer shared by every self-painting control.
  static PaintBuffer shared;
  RECT client;
  GetClientRect(wnd, &client);
  // The whole client area is painted, but only the update rectangle is copied, at the same
  // coordinates in both.
  auto paintAndCopy = [&](HDC memory) {
    paint(memory);
    BitBlt(target, update.left, update.top, update.right - update.left, update.bottom - update.top, memory, update.left,
           update.top, SRCCOPY);
  };
  // The buffer is asked for the client size, not the update size, because paint draws the whole
  // client area.
  if (shared.Draw(target, client.right, client.bottom, paintAndCopy)) return;
  // Nested paint: a one-off bitmap of the client size, released at the end of this scope.
  os::win32::MemoryDC memory(target);
  os::win32::GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(target, client.right, client.bottom));
  os::win32::SelectedObject selected(memory.Get(), bitmap.Get());
  paintAndCopy(memory.Get());
}

}  // namespace

bool TControl::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // Self-painting components answer the three paint messages here; every other message falls
  // through to the mouse handling.
  if (PaintsItself()) {
    switch (msg) {
      case WM_ERASEBKGND:
        result = 1;  // painted with the rest in WM_PAINT
        return true;
      case WM_PAINT: {
        os::win32::PaintDC dc(wnd_);
        // PaintDC begins and ends the paint, and its update rectangle is what gets copied from the
        // bitmap.
        PaintBuffered(wnd_, dc.Get(), dc.Update(), [this](HDC memory) { Paint(memory); });
        result = 0;
        return true;
      }
      case WM_PRINTCLIENT:
        // The caller's DC is painted directly, without the buffer.
        Paint(reinterpret_cast<HDC>(wParam));
        result = 0;
        return true;
    }
  }
  // Double-click messages count as mouse-downs too.
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return MouseDown(TMouseButton::mbLeft, lParam);
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: return MouseDown(TMouseButton::mbRight, lParam);
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: return MouseDown(TMouseButton::mbMiddle, lParam);
  }
  return false;
}

// The base handles no reflected notification, paints no background for others and wants no dialog
// key.
bool TControl::Reflected(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

bool TControl::PaintAsBackground(HDC) { return false; }

bool TControl::WantsDialogKey(WORD) const { return false; }

void TControl::Invalidate() const {
  // Erasing is asked for (TRUE); a self-painting control answers WM_ERASEBKGND as already done.
  if (wnd_) InvalidateRect(wnd_, nullptr, TRUE);
}

void TControl::SetBounds(const TBounds& bounds) {
  // The layout bounds are kept unscaled at 96 DPI; only the window gets scaled pixels.
  layoutBounds_ = bounds;
  RECT r = ScaleBounds(bounds);
  SetWindowPos(wnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

int TControl::ClientWidth() const {
  RECT r{};
  // The client rectangle starts at 0,0, so right and bottom are the size in device pixels, not
  // layout units; zero if the call fails.
  GetClientRect(wnd_, &r);
  return r.right;
}

int TControl::ClientHeight() const {
  RECT r{};
  GetClientRect(wnd_, &r);
  return r.bottom;
}

std::string TControl::Caption() const {
  int length = GetWindowTextLengthW(wnd_);
  // One extra character for the terminator; the length is only an upper bound, so the text is cut
  // to what was copied, empty when nothing was.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  int copied = GetWindowTextW(wnd_, text.data(), length + 1);
  text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
  return Narrow(text);
}

void TControl::SetCaption(const std::string& text) {
  std::wstring caption = Wide(text);
  SetWindowTextW(wnd_, caption.c_str());
}

bool TControl::Enabled() const { return IsWindowEnabled(wnd_); }

void TControl::SetEnabled(bool enabled) {
  // Only a real change touches the window and repaints it.
  if (Enabled() != enabled) {
    EnableWindow(wnd_, enabled);
    Invalidate();
  }
}

// Reads this window's own style bit, which stays set under a hidden parent; CanFocus checks the
// parents.
bool TControl::Visible() const { return GetWindowLongPtrW(wnd_, GWL_STYLE) & WS_VISIBLE; }

// SW_SHOWNA shows the window without activating it.
void TControl::SetVisible(bool visible) { ShowWindow(wnd_, visible ? SW_SHOWNA : SW_HIDE); }

bool TControl::CanFocus() const {
  // Checks every ancestor, the form included: e.g. an enabled edit inside a disabled group box
  // cannot take focus.
  for (const TControl* c = this; c; c = c->parentControl_)
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

void TControl::SetFocus() { ::SetFocus(wnd_); }

bool TControl::Focused() const { return wnd_ && GetFocus() == wnd_; }

// Only the z-order changes, which is also the tab order; position, size and activation stay.
void TControl::BringToFront() { SetWindowPos(wnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); }

void TControl::SendToBack() { SetWindowPos(wnd_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); }

void TControl::SetFont(const TFont& font) {
  controlFont_ = font;
  // Redraws with the new font (TRUE) when there is a window; without one, Attach later sends the
  // stored font.
  if (wnd_) SendMessageW(wnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font.Handle()), TRUE);
  Invalidate();
}

void SetTabOrder(std::initializer_list<TControl*> controls) {
  // Each control goes right after the one before it, the first at the top: {a, b, c} gives a, b,
  // c, then the other siblings as they were.
  HWND after = HWND_TOP;
  for (TControl* c : controls) {
    SetWindowPos(c->Handle(), after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = c->Handle();
  }
}

}  // namespace ui
