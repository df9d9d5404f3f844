// Scaling from the 96-DPI layout to the display: every position, size and font height of
// the window is written at 96 DPI and scaled once, by the system DPI, when it is created.
#pragma once
#include "ui/types.h"

namespace ui {

int ScreenDpi();
// Sets the DPI used for scaling (the screen's, unless a caller needs a fixed one).
void SetScreenDpi(int dpi);

int Scale(int value);
// Edges are scaled, so that controls that touch at 96 DPI still touch.
RECT ScaleBounds(const TBounds& bounds);

}  // namespace ui
