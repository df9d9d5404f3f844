// A panel: a plain container with an optional one-pixel bevel.
#pragma once
#include "ui/container.h"

namespace ui {

enum class TBevel { bvNone, bvRaised, bvLowered };

class TPanel : public TContainer {
 public:
  TPanel(TContainer* Parent, std::string Name, const TBounds& Bounds, TBevel Bevel = TBevel::bvNone);

 protected:
  void PaintBackground(HDC dc, const RECT& client) override;

 private:
  TBevel Bevel;
};

}  // namespace ui
