// A speed button: a button with a picture that never takes the keyboard focus.
#pragma once
#include "ui/bitmap.h"
#include "ui/control.h"

namespace ui {

class TSpeedButton : public TControl {
 public:
  TSpeedButton(TContainer* parent, std::string name, const TBounds& bounds);

  // The glyph is drawn centred (scaled with the window), greyed while disabled.
  void SetGlyph(TBitmap glyph);

  TNotifyEvent OnClick;
  void Click();

 protected:
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  bool PaintsItself() const override { return true; }
  void Paint(HDC dc) override;

 private:
  bool PointerInside(LPARAM lParam) const;
  TBitmap glyph_;
  TBitmap disabledGlyph_;
  bool pressed_ = false;  // the left button went down here and is still held
  bool inside_ = false;   // ... and the pointer is over the button
};

}  // namespace ui
