/*
 * Holds child controls and paints their common background. Its colour comes from the parent chain
 * until one is set. A cached solid brush of that colour serves both its own painting and the
 * colour messages of its static and button children. Messages that children send to their parent
 * are handed back to the child first, through Reflected.
 */
#include "ui/container.h"

#include <vector>

namespace ui {

TContainer::TContainer(TContainer* parent, std::string name, const TBounds& bounds)
    : TControl(parent, std::move(name), bounds), usesParentColor_(parent != nullptr) {}

TContainer::~TContainer() = default;

TColor TContainer::Color() const { return usesParentColor_ && Parent() ? Parent()->Color() : ownColor_; }

void TContainer::SetColor(TColor color) {
  ownColor_ = color;
  usesParentColor_ = false;
  Invalidate();
}

HBRUSH TContainer::BackgroundBrush() {
  COLORREF rgb = ColorToRGB(Color());
  // The brush is recreated only when the resolved colour changes, which also covers a change in a
  // parent's colour.
  if (!brush_ || brushColor_ != rgb) {
    brush_.Reset(CreateSolidBrush(rgb));
    brushColor_ = rgb;
  }
  return brush_.Get();
}

void TContainer::PaintBackground(HDC dc, const RECT& client) { FillRect(dc, &client, BackgroundBrush()); }

void TContainer::PaintBackgroundUnder(const TControl& child, HDC dc) {
  RECT area;
  GetWindowRect(child.Handle(), &area);
  MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&area), 2);
  POINT oldOrigin;
  // Shifts the origin so container coordinates land on the child's: for a child at 10,20 the
  // origin becomes -10,-20, and the container's point 10,20 draws at 0,0.
  SetViewportOrgEx(dc, -area.left, -area.top, &oldOrigin);
  RECT client;
  GetClientRect(Handle(), &client);
  PaintBackground(dc, client);
  // The siblings below child, bottom first, paint themselves if they are pictures.
  std::vector<HWND> below;
  // GW_HWNDNEXT walks down the z-order from the child. The list is then reversed so the lowest
  // sibling paints first and higher ones cover it.
  for (HWND w = GetWindow(child.Handle(), GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT)) below.push_back(w);
  for (auto it = below.rbegin(); it != below.rend(); ++it) {
    TControl* sibling = FromHandle(*it);
    if (!sibling || !IsWindowVisible(*it)) continue;
    RECT r;
    GetWindowRect(*it, &r);
    MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&r), 2);
    RECT overlap;
    if (!IntersectRect(&overlap, &r, &area)) continue;
    // Each sibling draws in its own coordinates, offset by its position relative to the child.
    SetViewportOrgEx(dc, r.left - area.left, r.top - area.top, nullptr);
    sibling->PaintAsBackground(dc);
  }
  SetViewportOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
}

void TContainer::Paint(HDC dc) {
  RECT client;
  GetClientRect(Handle(), &client);
  PaintBackground(dc, client);
}

bool TContainer::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (msg) {
    case WM_COMMAND:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
      if (TControl* child = FromHandle(reinterpret_cast<HWND>(lParam)))
        if (child->Reflected(msg, wParam, lParam, result)) return true;
      // A static or button child that does not answer the colour message itself gets the
      // container's colour and brush; an edit child falls through to the default handling.
      if (msg == WM_CTLCOLORSTATIC || msg == WM_CTLCOLORBTN) {
        SetBkColor(reinterpret_cast<HDC>(wParam), ColorToRGB(Color()));
        result = reinterpret_cast<LRESULT>(BackgroundBrush());
        return true;
      }
      break;
    case WM_NOTIFY:
      // WM_NOTIFY names its sender inside the NMHDR that lParam points to, not in lParam itself.
      if (TControl* child = FromHandle(reinterpret_cast<NMHDR*>(lParam)->hwndFrom))
        if (child->Reflected(msg, wParam, lParam, result)) return true;
      break;
  }
  return TControl::HandleMessage(msg, wParam, lParam, result);
}

}  // namespace ui
