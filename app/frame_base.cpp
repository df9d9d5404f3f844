#include "app/frame_base.h"

TFFrameBase::TFFrameBase(const wchar_t* ClassName, TForm2& owner, ui::TContainer* Parent, std::string Name)
    : ui::TFrame(ClassName, Parent, std::move(Name), {0, 0, 340, 245}), Owner(owner) {}
