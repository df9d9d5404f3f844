/*
 * Self-drawn push button with a glyph, tracked through mouse capture. A left press sets pressed_
 * and inside_ and captures the mouse; moves toggle inside_; release clicks only over the client
 * area; losing capture, which the release causes, clears both flags. Paint sinks the frame and
 * shifts the glyph a pixel while both hold.
 */
#include "ui/speed_button.h"

#include "ui/container.h"
#include "ui/dpi.h"

namespace ui {

TSpeedButton::TSpeedButton(TContainer* parent, std::string name, const TBounds& bounds)
    : TControl(parent, std::move(name), bounds) {
  RegisterOwnClass(L"TSpeedButton");
  CreateOwnWindow(L"TSpeedButton", WS_VISIBLE | WS_CLIPSIBLINGS, 0, "");
}

void TSpeedButton::SetGlyph(TBitmap glyph) {
  // The greyed copy is made once here, from the glyph before it is moved, so Paint only chooses
  // between the two.
  disabledGlyph_ = glyph.Empty() ? TBitmap() : glyph.Grayed();
  glyph_ = std::move(glyph);
  Invalidate();
}

void TSpeedButton::Click() {
  if (OnClick) OnClick(*this);
}

void TSpeedButton::Paint(HDC dc) {
  RECT client;
  GetClientRect(Handle(), &client);
  Parent()->PaintBackgroundUnder(*this, dc);
  bool down = pressed_ && inside_;
  RECT face = client;
  DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (down ? DFCS_PUSHED : 0));
  const TBitmap& glyph = Enabled() ? glyph_ : disabledGlyph_;
  if (glyph.Empty()) return;
  int width = Scale(glyph.Width());
  int height = Scale(glyph.Height());
  // Example: a glyph scaled to 24 pixels in a 40-wide client starts at 8, or at 9 while held down.
  int x = (client.right - width) / 2 + (down ? 1 : 0);
  int y = (client.bottom - height) / 2 + (down ? 1 : 0);
  glyph.DrawAlpha(dc, x, y, width, height);
}

bool TSpeedButton::PointerInside(LPARAM lParam) const {
  // Coordinates are signed 16-bit, so positions left of or above the captured window come out
  // negative instead of large.
  POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  RECT client;
  GetClientRect(Handle(), &client);
  return PtInRect(&client, p);
}

bool TSpeedButton::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      pressed_ = inside_ = true;
      SetCapture(Handle());
      Invalidate();
      break;  // and the mouse-down event
    case WM_MOUSEMOVE:
      if (pressed_ && PointerInside(lParam) != inside_) {
        inside_ = !inside_;
        Invalidate();
      }
      result = 0;
      return true;
    case WM_LBUTTONUP:
      if (pressed_) {
        bool clicked = PointerInside(lParam);
        ReleaseCapture();  // ends the press (WM_CAPTURECHANGED)
        if (clicked) Click();
      }
      result = 0;
      return true;
    case WM_CAPTURECHANGED:
      if (pressed_) {
        pressed_ = inside_ = false;
        Invalidate();
      }
      result = 0;
      return true;
    case WM_ENABLE:
      Invalidate();
      result = 0;
      return true;
  }
  return TControl::HandleMessage(msg, wParam, lParam, result);
}

}  // namespace ui
