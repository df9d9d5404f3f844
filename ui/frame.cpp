/*
 * Creates a child container window of its own class, with a white colour set before the window
 * exists.
 */
#include "ui/frame.h"

namespace ui {

TFrame::TFrame(const wchar_t* className, TContainer* parent, std::string name, const TBounds& bounds)
    : TContainer(parent, std::move(name), bounds) {
  SetColor(clWhite);
  RegisterOwnClass(className);
  CreateOwnWindow(className, WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, "");
}

}  // namespace ui
