// A control that holds other controls: it paints its own background, hands its children's
// notifications back to them, and paints what lies under a transparent child.
#pragma once
#include "os/win32/holders.h"
#include "ui/control.h"

namespace ui {

class TContainer : public TControl {
 public:
  ~TContainer() override;

  TColor Color() const;
  void SetColor(TColor color);
  // Takes the parent's colour (the default) until a colour of its own is set.
  bool ParentColor() const { return usesParentColor_; }

  // Paints into dc (whose origin is child's client origin) what child covers: this
  // container's background and the pictures below child.
  void PaintBackgroundUnder(const TControl& child, HDC dc);
  // A solid brush of Color(), owned by the container.
  HBRUSH BackgroundBrush();

 protected:
  TContainer(TContainer* parent, std::string name, const TBounds& bounds);
  // The container's own background in its client coordinates: colour and decorations.
  virtual void PaintBackground(HDC dc, const RECT& client);
  bool PaintsItself() const override { return true; }
  void Paint(HDC dc) override;
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  TColor ownColor_ = clBtnFace;
  bool usesParentColor_ = true;
  os::win32::GdiObject<HBRUSH> brush_;
  COLORREF brushColor_ = 0;
};

}  // namespace ui
