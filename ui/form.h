// A top-level window: optionally borderless, optionally alpha-blended (layered), centred on
// the screen when first shown, with key preview, a default and a cancel button, timers and a
// close query. Closing the program's main form ends the program.
#pragma once
#include <vector>

#include "ui/container.h"

namespace ui {

class TButton;
class TTimer;

// A form's size and frame, named at the call: {.ClientWidth = 553, .ClientHeight = 401, ...}.
struct FormStyle {
  int ClientWidth = 0;  // the client area, in the 96-DPI layout
  int ClientHeight = 0;
  bool Borderless = false;
  bool AlphaBlend = false;  // layered, see SetAlphaBlendValue
};

class TForm : public TContainer {
 public:
  // className is the form's window class.
  TForm(const wchar_t* className, std::string name, const std::string& caption, const FormStyle& style);
  ~TForm() override;

  void Show();
  void Hide();
  // Asks the form to close: OnCloseQuery may refuse.
  void Close();

  // With key preview the form's OnKeyDown sees every key before the focused control.
  bool KeyPreview = false;
  TNotifyEvent OnActivate;
  TCloseQueryEvent OnCloseQuery;

  BYTE AlphaBlendValue() const { return alpha_; }
  void SetAlphaBlendValue(BYTE value);

  // Offers a key message of this thread to its form (dialog keys, key preview, the focused
  // control's OnKeyDown); true when the key was consumed.
  static bool PreviewKeyMessage(const MSG& msg);

  // Buttons and timers announce themselves to their form.
  void AddButton(TButton* button);
  void RemoveButton(TButton* button);
  void AddTimer(TTimer* timer);
  void RemoveTimer(TTimer* timer);
  // Draws the default-button look on the focused button, or else on the default button.
  void UpdateDefaultLook();

 protected:
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  bool DialogKey(WORD key, TShiftState shift);
  bool PreviewKey(const MSG& msg);
  void FocusFirstControl();

  bool layered_;
  BYTE alpha_ = 255;
  bool shownOnce_ = false;
  HWND savedFocus_ = nullptr;
  std::vector<TButton*> buttons_;
  std::vector<TTimer*> timers_;
};

}  // namespace ui
