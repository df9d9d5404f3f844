// A progress bar (the common controls' one), from Min to Max.
#pragma once
#include "ui/control.h"

namespace ui {

class TProgressBar : public TControl {
 public:
  TProgressBar(TContainer* parent, std::string name, const TBounds& bounds, int min = 0, int max = 100);

  int Position() const;
  void SetPosition(int position);
};

}  // namespace ui
