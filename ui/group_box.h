// A group box: an etched frame with its caption at the top left, painted by the box itself so
// that a label of the same font placed at (8, 0) lies exactly over the caption.
#pragma once
#include "ui/container.h"

namespace ui {

class TGroupBox : public TContainer {
 public:
  TGroupBox(TContainer* parent, std::string name, const TBounds& bounds, const std::string& caption);

 protected:
  void PaintBackground(HDC dc, const RECT& client) override;
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
};

}  // namespace ui
