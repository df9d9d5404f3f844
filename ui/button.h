// A push button. The default button is pressed by Enter and the cancel button by Escape,
// anywhere in the form (a focused button takes Enter itself).
#pragma once
#include "ui/control.h"

namespace ui {

class TButton : public TControl {
 public:
  TButton(TContainer* parent, std::string name, const TBounds& bounds, const std::string& caption);
  ~TButton() override;

  bool Default() const { return isDefault_; }
  void SetDefault(bool value);
  bool Cancel() const { return isCancel_; }
  void SetCancel(bool value) { isCancel_ = value; }

  TNotifyEvent OnClick;
  void Click();

  // Shows or removes the default-button frame; the form decides which button has it.
  void SetDefaultLook(bool value);
  bool Reflected(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 protected:
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  bool isDefault_ = false;
  bool isCancel_ = false;
};

}  // namespace ui
