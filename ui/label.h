// A label: a transparent static control that paints its text over whatever lies beneath it
// (its parent's background and the pictures below it), so the text is a real window text.
#pragma once
#include "ui/control.h"

namespace ui {

enum class TAlignment { taLeftJustify, taCenter, taRightJustify };
enum class TTextLayout { tlTop, tlCenter };

class TLabel : public TControl {
 public:
  TLabel(TContainer* Parent, std::string Name, const TBounds& Bounds, const std::string& Caption,
         TAlignment Alignment = TAlignment::taLeftJustify, TTextLayout Layout = TTextLayout::tlTop);

 protected:
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  bool PaintsItself() const override { return true; }
  void Paint(HDC dc) override;

 private:
  TAlignment Alignment;
  TTextLayout Layout;
};

}  // namespace ui
