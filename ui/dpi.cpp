/*
 * Keeps one process-wide DPI for all scaling, read from the screen on first use unless
 * SetScreenDpi has set it, and scales layout numbers by it.
 */
#include "ui/dpi.h"

#include "os/win32/holders.h"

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
    os::win32::WindowDC screen(nullptr);
    dpi = screen.Get() ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 96;
    if (dpi <= 0) dpi = 96;
  }
  return dpi;
}

void SetScreenDpi(int dpi) { DpiStore() = dpi > 0 ? dpi : 96; }

// MulDiv rounds: at 120 DPI, 11 becomes 13.75, returned as 14.
int Scale(int value) { return MulDiv(value, ScreenDpi(), 96); }

RECT ScaleBounds(const TBounds& b) {
  return {Scale(b.Left), Scale(b.Top), Scale(b.Left + b.Width), Scale(b.Top + b.Height)};
}

}  // namespace ui
