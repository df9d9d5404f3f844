// A panel: a plain container with an optional one-pixel bevel.
#pragma once
#include "ui/container.h"

namespace ui {

enum class TBevel { bvNone, bvRaised, bvLowered };

class TPanel : public TContainer {
 public:
  TPanel(TContainer* parent, std::string name, const TBounds& bounds, TBevel bevel = TBevel::bvNone);

 protected:
  void PaintBackground(HDC dc, const RECT& client) override;

 private:
  TBevel bevel_;
};

}  // namespace ui
