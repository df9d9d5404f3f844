// The base of the window's two frames: 340 x 245, white, painted by the frame itself.
#pragma once
#include "ui/frame.h"

class TForm2;

class TFFrameBase : public ui::TFrame {
 public:
  TForm2& Owner;

 protected:
  TFFrameBase(const wchar_t* className, TForm2& owner, ui::TContainer* parent, std::string name);
};
