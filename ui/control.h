// The base of every component: one real window (so that its text and rectangle can be read
// by screen readers and test automation), its layout bounds at 96 DPI, font, enabled and
// visible state, and the mouse-down and key-down events.
#pragma once
#include <initializer_list>
#include <string>

#include "ui/font.h"
#include "ui/types.h"

namespace ui {

class TContainer;
class TForm;

class TControl {
 public:
  virtual ~TControl();
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  HWND Handle() const { return wnd_; }
  TContainer* Parent() const { return parentControl_; }
  TForm* ParentForm() const;
  // The component's name, also published on its window for automation.
  const std::string& Name() const { return controlName_; }
  const TBounds& Bounds() const { return layoutBounds_; }
  void SetBounds(const TBounds& bounds);
  int ClientWidth() const;
  int ClientHeight() const;

  std::string Caption() const;
  void SetCaption(const std::string& text);

  bool Enabled() const;
  void SetEnabled(bool enabled);
  bool Visible() const;
  void SetVisible(bool visible);
  // Visible and enabled, and so is every parent.
  bool CanFocus() const;
  void SetFocus();
  bool Focused() const;
  void BringToFront();
  void SendToBack();

  const TFont& Font() const { return controlFont_; }
  void SetFont(const TFont& font);

  TMouseEvent OnMouseDown;
  TKeyEvent OnKeyDown;

  // The component that owns a window of this process, or null.
  static TControl* FromHandle(HWND wnd);

  // Notifications the parent receives about this control (WM_COMMAND, WM_CTLCOLOR*,
  // WM_NOTIFY), handed back to it. True when handled, with the answer in result.
  virtual bool Reflected(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
  // Paints the control's own picture into dc at its client origin, for the transparent
  // controls above it. Only pictures do.
  virtual bool PaintAsBackground(HDC dc);
  // Handles a key the form previews before the focused control; true when consumed.
  virtual bool WantsDialogKey(WORD key) const;

 protected:
  TControl(TContainer* parent, std::string name, const TBounds& bounds);
  // A child window of a system class (STATIC, BUTTON, EDIT, ...), subclassed.
  void CreateSystemWindow(const wchar_t* cls, DWORD style, DWORD exStyle, const std::string& text);
  // A window of one of the components' own classes: a child of the parent, or a top-level
  // window at rect (device pixels) when there is no parent.
  void CreateOwnWindow(const wchar_t* cls, DWORD style, DWORD exStyle, const std::string& text,
                       const RECT* topLevelRect = nullptr);
  static void RegisterOwnClass(const wchar_t* cls, HICON icon = nullptr);

  // The component's share of its window's messages; true when handled.
  virtual bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
  // Components that draw themselves say so, and draw their whole client area in Paint; the
  // base paints them through a memory bitmap, without flicker.
  virtual bool PaintsItself() const { return false; }
  virtual void Paint(HDC dc);
  LRESULT DefaultHandler(UINT msg, WPARAM wParam, LPARAM lParam);
  void Invalidate() const;

 private:
  static LRESULT CALLBACK OwnWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK SystemWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT Dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
  void Attach(HWND wnd);
  void Detach();
  bool MouseDown(TMouseButton button, LPARAM lParam);

  HWND wnd_ = nullptr;
  WNDPROC systemProc_ = nullptr;      // the system class's own procedure, for a subclassed window
  TControl* nextAttached_ = nullptr;  // the list of components with a window (FromHandle)
  static TControl* FirstAttached;
  TContainer* parentControl_;
  std::string controlName_;
  TBounds layoutBounds_;
  TFont controlFont_;
  ATOM nameAtom_ = 0;
};

// Puts sibling controls first in the tab order (the top of the z-order), in the given order.
void SetTabOrder(std::initializer_list<TControl*> controls);

}  // namespace ui
