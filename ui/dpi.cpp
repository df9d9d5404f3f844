#include "ui/dpi.h"

namespace ui {

namespace {

int& DpiStore() {
  static int dpi = 0;
  return dpi;
}

}  // namespace

int ScreenDpi() {
  int& dpi = DpiStore();
  if (dpi == 0) {
    HDC screen = GetDC(nullptr);
    dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    if (dpi <= 0) dpi = 96;
  }
  return dpi;
}

void SetScreenDpi(int dpi) { DpiStore() = dpi > 0 ? dpi : 96; }

int Scale(int value) { return MulDiv(value, ScreenDpi(), 96); }

RECT ScaleBounds(const TBounds& b) {
  return {Scale(b.Left), Scale(b.Top), Scale(b.Left + b.Width), Scale(b.Top + b.Height)};
}

}  // namespace ui
