#include "ui/types.h"

#include "os/text.h"

namespace ui {

COLORREF ColorToRGB(TColor color) {
  if (color & kSystemColorFlag) return GetSysColor(static_cast<int>(color & 0xFF));
  return color;
}

TShiftState TShiftState::Current() {
  return {GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0};
}

std::wstring Wide(const std::string& text) {
  std::u16string u = os::Utf16FromCp1252(text);
  return std::wstring(u.begin(), u.end());
}

std::string Narrow(const std::wstring& text) {
  return os::Cp1252FromUtf16(std::u16string(text.begin(), text.end()));
}

}  // namespace ui
