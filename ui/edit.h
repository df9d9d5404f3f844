// A single-line edit with a sunken border and a window-coloured background, also when disabled.
#pragma once
#include "ui/control.h"

namespace ui {

class TEdit : public TControl {
 public:
  TEdit(TContainer* parent, std::string name, const TBounds& bounds, const std::string& text);

  std::string Text() const { return Caption(); }
  void SetText(const std::string& text) { SetCaption(text); }

  bool Reflected(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
};

}  // namespace ui
