// Small value types shared by the components: layout rectangles, colours, events.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "os/win32/wide.h"

namespace ui {

class TControl;

// A position and size in the 96-DPI layout, relative to the parent's client area.
struct TBounds {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TBounds&) const = default;
};

// An RGB colour, or a system colour (the flag bit plus its COLOR_ index).
using TColor = uint32_t;
constexpr TColor kSystemColorFlag = 0x80000000u;
constexpr TColor clBtnFace = kSystemColorFlag | COLOR_BTNFACE;
constexpr TColor clWindow = kSystemColorFlag | COLOR_WINDOW;
constexpr TColor clWindowText = kSystemColorFlag | COLOR_WINDOWTEXT;
constexpr TColor clGrayText = kSystemColorFlag | COLOR_GRAYTEXT;
constexpr TColor clBtnShadow = kSystemColorFlag | COLOR_BTNSHADOW;
constexpr TColor clBtnHighlight = kSystemColorFlag | COLOR_BTNHIGHLIGHT;
constexpr TColor clWhite = RGB(255, 255, 255);
constexpr TColor clSilver = RGB(192, 192, 192);
COLORREF ColorToRGB(TColor color);

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

struct TShiftState {
  bool Shift = false, Ctrl = false, Alt = false;
  bool Empty() const { return !Shift && !Ctrl && !Alt; }
  static TShiftState Current();
};

using TNotifyEvent = std::function<void(TControl& Sender)>;
using TMouseEvent = std::function<void(TControl& Sender, TMouseButton Button, int X, int Y)>;
// Setting Key to 0 consumes the key.
using TKeyEvent = std::function<void(TControl& Sender, WORD& Key, TShiftState Shift)>;
using TCloseQueryEvent = std::function<void(TControl& Sender, bool& CanClose)>;

// UTF-16 for the wide Windows API, from and to the program's code page 1252 text.
using os::win32::Narrow;
using os::win32::Wide;

}  // namespace ui
