// A progress bar (the common controls' one), from Min to Max.
#pragma once
#include "ui/control.h"

namespace ui {

class TProgressBar : public TControl {
 public:
  TProgressBar(TContainer* Parent, std::string Name, const TBounds& Bounds, int Min = 0, int Max = 100);

  int Position() const;
  void SetPosition(int position);
};

}  // namespace ui
