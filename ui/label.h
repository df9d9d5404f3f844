// A label: a transparent static control that paints its text over whatever lies beneath it
// (its parent's background and the pictures below it), so the text is a real window text.
#pragma once
#include "ui/control.h"

namespace ui {

enum class TAlignment { taLeftJustify, taCenter, taRightJustify };
enum class TTextLayout { tlTop, tlCenter };

class TLabel : public TControl {
 public:
  TLabel(TContainer* parent, std::string name, const TBounds& bounds, const std::string& caption,
         TAlignment alignment = TAlignment::taLeftJustify, TTextLayout layout = TTextLayout::tlTop);

 protected:
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  bool PaintsItself() const override { return true; }
  void Paint(HDC dc) override;

 private:
  TAlignment alignment_;
  TTextLayout layout_;
};

}  // namespace ui
