/*
 * Converts colours to RGB and reads Shift, Ctrl and Alt; GetKeyState is negative while a key is
 * held.
 */
#include "ui/types.h"

namespace ui {

COLORREF ColorToRGB(TColor color) {
  if (color & kSystemColorFlag) return GetSysColor(static_cast<int>(color & 0xFF));
  return color;
}

TShiftState TShiftState::Current() {
  return {GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0};
}

}  // namespace ui
