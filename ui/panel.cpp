/*
 * Paints the container background and then, for a raised or lowered bevel, a one-pixel edge around
 * the client area.
 */
#include "ui/panel.h"

#include "ui/dpi.h"

namespace ui {

TPanel::TPanel(TContainer* parent, std::string name, const TBounds& bounds, TBevel bevel)
    : TContainer(parent, std::move(name), bounds), bevel_(bevel) {
  RegisterOwnClass(L"TPanel");
  CreateOwnWindow(L"TPanel", WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, "");
}

void TPanel::PaintBackground(HDC dc, const RECT& client) {
  TContainer::PaintBackground(dc, client);
  if (bevel_ == TBevel::bvNone) return;
  UINT edge = bevel_ == TBevel::bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER;
  // DrawEdge takes a non-const rectangle, so the const client is copied first.
  RECT r = client;
  DrawEdge(dc, &r, edge, BF_RECT);
}

}  // namespace ui
