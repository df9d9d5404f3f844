#include "ui/speed_button.h"

#include "ui/container.h"
#include "ui/dpi.h"

namespace ui {

TSpeedButton::TSpeedButton(TContainer* Parent, std::string Name, const TBounds& Bounds)
    : TControl(Parent, std::move(Name), Bounds) {
  RegisterOwnClass(L"TSpeedButton");
  CreateOwnWindow(L"TSpeedButton", WS_VISIBLE | WS_CLIPSIBLINGS, 0, "");
}

void TSpeedButton::SetGlyph(TBitmap glyph) {
  DisabledGlyph = glyph.Empty() ? TBitmap() : glyph.Grayed();
  Glyph = std::move(glyph);
  Invalidate();
}

void TSpeedButton::Click() {
  if (OnClick) OnClick(*this);
}

void TSpeedButton::Paint(HDC dc) {
  RECT client;
  GetClientRect(Handle(), &client);
  Parent()->PaintBackgroundUnder(*this, dc);
  bool down = Pressed && Inside;
  RECT face = client;
  DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (down ? DFCS_PUSHED : 0));
  const TBitmap& glyph = Enabled() ? Glyph : DisabledGlyph;
  if (glyph.Empty()) return;
  int width = Scale(glyph.Width());
  int height = Scale(glyph.Height());
  int x = (client.right - width) / 2 + (down ? 1 : 0);
  int y = (client.bottom - height) / 2 + (down ? 1 : 0);
  glyph.DrawAlpha(dc, x, y, width, height);
}

bool TSpeedButton::PointerInside(LPARAM lParam) const {
  POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  RECT client;
  GetClientRect(Handle(), &client);
  return PtInRect(&client, p);
}

bool TSpeedButton::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      Pressed = Inside = true;
      SetCapture(Handle());
      Invalidate();
      break;  // and the mouse-down event
    case WM_MOUSEMOVE:
      if (Pressed && PointerInside(lParam) != Inside) {
        Inside = !Inside;
        Invalidate();
      }
      result = 0;
      return true;
    case WM_LBUTTONUP:
      if (Pressed) {
        bool clicked = PointerInside(lParam);
        ReleaseCapture();  // ends the press (WM_CAPTURECHANGED)
        if (clicked) Click();
      }
      result = 0;
      return true;
    case WM_CAPTURECHANGED:
      if (Pressed) {
        Pressed = Inside = false;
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
