// A push button. The default button is pressed by Enter and the cancel button by Escape,
// anywhere in the form (a focused button takes Enter itself).
#pragma once
#include "ui/control.h"

namespace ui {

class TButton : public TControl {
 public:
  TButton(TContainer* Parent, std::string Name, const TBounds& Bounds, const std::string& Caption);
  ~TButton() override;

  bool Default() const { return IsDefault; }
  void SetDefault(bool value);
  bool Cancel() const { return IsCancel; }
  void SetCancel(bool value) { IsCancel = value; }

  TNotifyEvent OnClick;
  void Click();

  // Shows or removes the default-button frame; the form decides which button has it.
  void SetDefaultLook(bool value);
  bool Reflected(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 protected:
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  bool IsDefault = false;
  bool IsCancel = false;
};

}  // namespace ui
