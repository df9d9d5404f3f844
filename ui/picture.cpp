#include "ui/picture.h"

#include "ui/container.h"
#include "ui/dpi.h"

namespace ui {

TImage::TImage(TContainer* Parent, std::string Name, const TBounds& Bounds)
    : TControl(Parent, std::move(Name), Bounds) {
  RegisterOwnClass(L"TImage");
  CreateOwnWindow(L"TImage", WS_VISIBLE | WS_CLIPSIBLINGS, 0, "");
}

void TImage::SetPicture(TBitmap picture) {
  Bitmap = std::move(picture);
  Invalidate();
}

bool TImage::PaintAsBackground(HDC dc) {
  RECT client;
  GetClientRect(Handle(), &client);
  // What the picture does not cover shows the parent's colour.
  HBRUSH brush = Parent() ? Parent()->BackgroundBrush() : GetSysColorBrush(COLOR_BTNFACE);
  int width = Scale(Bitmap.Width());
  int height = Scale(Bitmap.Height());
  if (width < client.right) {
    RECT right{width, 0, client.right, client.bottom};
    FillRect(dc, &right, brush);
  }
  if (height < client.bottom) {
    RECT bottom{0, height, client.right, client.bottom};
    FillRect(dc, &bottom, brush);
  }
  Bitmap.Draw(dc, 0, 0, width, height);
  return true;
}

}  // namespace ui
