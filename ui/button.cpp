/*
 * Wraps a system push button that registers with its form on creation and unregisters on
 * destruction. That registration lets the form track which button shows the default frame. Clicks
 * arrive reflected from the parent container and run OnClick.
 */
#include "ui/button.h"

#include "ui/form.h"

namespace ui {

TButton::TButton(TContainer* parent, std::string name, const TBounds& bounds, const std::string& caption)
    : TControl(parent, std::move(name), bounds) {
  CreateSystemWindow(L"BUTTON", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, caption);
  if (TForm* form = ParentForm()) form->AddButton(this);
}

TButton::~TButton() {
  if (TForm* form = ParentForm()) form->RemoveButton(this);
}

void TButton::SetDefault(bool value) {
  isDefault_ = value;
  if (TForm* form = ParentForm()) form->UpdateDefaultLook();
}

void TButton::SetDefaultLook(bool value) {
  // The low four style bits hold the button type. The new style is sent only when it differs, with
  // TRUE so the button redraws.
  bool now = (GetWindowLongPtrW(Handle(), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
  if (now != value) SendMessageW(Handle(), BM_SETSTYLE, value ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::Click() {
  if (OnClick) OnClick(*this);
}

bool TButton::Reflected(UINT msg, WPARAM wParam, LPARAM, LRESULT& result) {
  if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    Click();
    result = 0;
    return true;
  }
  return false;
}

bool TButton::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (msg == WM_SETFOCUS || msg == WM_KILLFOCUS) {
    // The system handles the focus change first; the form then decides the default frame again,
    // since a focused button takes Enter itself.
    result = DefaultHandler(msg, wParam, lParam);
    if (TForm* form = ParentForm()) form->UpdateDefaultLook();
    return true;
  }
  return TControl::HandleMessage(msg, wParam, lParam, result);
}

}  // namespace ui
