/*
 * Image control that draws its bitmap from the top-left corner at the scaled size and fills the
 * uncovered right and bottom strips with the parent's brush; Paint and outside callers share
 * PaintAsBackground.
 */
#include "ui/picture.h"

#include "ui/container.h"
#include "ui/dpi.h"

namespace ui {

TImage::TImage(TContainer* parent, std::string name, const TBounds& bounds)
    : TControl(parent, std::move(name), bounds) {
  RegisterOwnClass(L"TImage");
  CreateOwnWindow(L"TImage", WS_VISIBLE | WS_CLIPSIBLINGS, 0, "");
}

void TImage::SetPicture(TBitmap picture) {
  bitmap_ = std::move(picture);
  Invalidate();
}

bool TImage::PaintAsBackground(HDC dc) {
  RECT client;
  GetClientRect(Handle(), &client);
  // What the picture does not cover shows the parent's colour.
  HBRUSH brush = Parent() ? Parent()->BackgroundBrush() : GetSysColorBrush(COLOR_BTNFACE);
  int width = Scale(bitmap_.Width());
  int height = Scale(bitmap_.Height());
  // Example: if Scale turns a 100-pixel width into 150 in a 200-wide client, the strip from 150 to
  // 200 gets the brush.
  if (width < client.right) {
    RECT right{width, 0, client.right, client.bottom};
    FillRect(dc, &right, brush);
  }
  if (height < client.bottom) {
    RECT bottom{0, height, client.right, client.bottom};
    FillRect(dc, &bottom, brush);
  }
  bitmap_.Draw(dc, 0, 0, width, height);
  return true;
}

}  // namespace ui
