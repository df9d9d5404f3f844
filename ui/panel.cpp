#include "ui/panel.h"

#include "ui/dpi.h"

namespace ui {

TPanel::TPanel(TContainer* Parent, std::string Name, const TBounds& Bounds, TBevel bevel)
    : TContainer(Parent, std::move(Name), Bounds), Bevel(bevel) {
  RegisterOwnClass(L"TPanel");
  CreateOwnWindow(L"TPanel", WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, "");
}

void TPanel::PaintBackground(HDC dc, const RECT& client) {
  TContainer::PaintBackground(dc, client);
  if (Bevel == TBevel::bvNone) return;
  UINT edge = Bevel == TBevel::bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER;
  RECT r = client;
  DrawEdge(dc, &r, edge, BF_RECT);
}

}  // namespace ui
