// A picture (image) control: shows a bitmap from its top-left corner, unscaled at 96 DPI and
// scaled with the rest of the window otherwise, and paints itself under transparent labels.
#pragma once
#include "ui/bitmap.h"
#include "ui/control.h"

namespace ui {

class TImage : public TControl {
 public:
  TImage(TContainer* parent, std::string name, const TBounds& bounds);

  void SetPicture(TBitmap picture);
  const TBitmap& Picture() const { return bitmap_; }

  bool PaintAsBackground(HDC dc) override;

 protected:
  bool PaintsItself() const override { return true; }
  void Paint(HDC dc) override { PaintAsBackground(dc); }

 private:
  TBitmap bitmap_;
};

}  // namespace ui
