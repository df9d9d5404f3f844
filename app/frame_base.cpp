/*
 * Gives every frame the same 340 x 245 box at its parent's origin and keeps a reference to the
 * owning form.
 */
#include "app/frame_base.h"

TFFrameBase::TFFrameBase(const wchar_t* className, TForm2& owner, ui::TContainer* parent, std::string name)
    : ui::TFrame(className, parent, std::move(name), {0, 0, 340, 245}), Owner(owner) {}
