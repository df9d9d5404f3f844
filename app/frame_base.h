// The base of the window's two frames: 340 x 245, white, painted by the frame itself.
#pragma once
#include "ui/frame.h"

class TForm2;

class TFFrameBase : public ui::TFrame {
 public:
  TForm2& Owner;

 protected:
  TFFrameBase(const wchar_t* ClassName, TForm2& Owner, ui::TContainer* Parent, std::string Name);
};
