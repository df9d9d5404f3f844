// A frame: a child window that carries its own designed controls and paints its own
// background (white unless told otherwise), whatever its parent's colour.
#pragma once
#include "ui/container.h"

namespace ui {

class TFrame : public TContainer {
 public:
  // className is the frame's window class, named after the frame.
  TFrame(const wchar_t* className, TContainer* parent, std::string name, const TBounds& bounds);
};

}  // namespace ui
