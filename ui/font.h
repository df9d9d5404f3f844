// A font description in the 96-DPI layout; the Windows font is made (scaled) and cached.
#pragma once
#include "ui/types.h"

namespace ui {

struct TFont {
  std::string Name = "MS Sans Serif";
  int Height = -11;  // pixels at 96 DPI; negative: the character height without leading
  bool Bold = false;
  TColor Color = clWindowText;

  // The scaled Windows font, owned by a cache that lives as long as the program.
  HFONT Handle() const;
};

}  // namespace ui
