#include "ui/frame.h"

namespace ui {

TFrame::TFrame(const wchar_t* ClassName, TContainer* Parent, std::string Name, const TBounds& Bounds)
    : TContainer(Parent, std::move(Name), Bounds) {
  SetColor(clWhite);
  RegisterOwnClass(ClassName);
  CreateOwnWindow(ClassName, WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, "");
}

}  // namespace ui
