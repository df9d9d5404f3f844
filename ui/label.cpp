#include "ui/label.h"

#include "os/win32/holders.h"
#include "ui/container.h"

namespace ui {

TLabel::TLabel(TContainer* parent, std::string name, const TBounds& bounds, const std::string& caption,
               TAlignment alignment, TTextLayout layout)
    : TControl(parent, std::move(name), bounds), alignment_(alignment), layout_(layout) {
  DWORD align = alignment == TAlignment::taCenter         ? SS_CENTER
                : alignment == TAlignment::taRightJustify ? SS_RIGHT
                                                          : SS_LEFT;
  CreateSystemWindow(L"STATIC", WS_VISIBLE | WS_CLIPSIBLINGS | SS_NOPREFIX | align, 0, caption);
}

void TLabel::Paint(HDC dc) {
  RECT client;
  GetClientRect(Handle(), &client);
  Parent()->PaintBackgroundUnder(*this, dc);
  os::win32::SelectedObject font(dc, Font().Handle());
  SetBkMode(dc, TRANSPARENT);
  UINT flags = DT_NOPREFIX | DT_EXPANDTABS | DT_SINGLELINE;
  flags |= alignment_ == TAlignment::taCenter         ? DT_CENTER
           : alignment_ == TAlignment::taRightJustify ? DT_RIGHT
                                                      : DT_LEFT;
  if (layout_ == TTextLayout::tlCenter) flags |= DT_VCENTER;
  std::wstring text = Wide(Caption());
  if (Enabled()) {
    SetTextColor(dc, ColorToRGB(Font().Color));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &client, flags);
  } else {
    // Disabled: engraved, a light copy one pixel down and right under a shadow-coloured one.
    RECT shifted = client;
    OffsetRect(&shifted, 1, 1);
    SetTextColor(dc, ColorToRGB(clBtnHighlight));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &shifted, flags);
    SetTextColor(dc, ColorToRGB(clBtnShadow));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &client, flags);
  }
}

bool TLabel::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (msg) {
    case WM_SETTEXT:
      // The text is kept by the window itself; the static control would paint it at once
      // in its own way, over the transparent picture.
      result = DefWindowProcW(Handle(), msg, wParam, lParam);
      Invalidate();
      return true;
    case WM_ENABLE:
      Invalidate();
      result = 0;
      return true;
    case WM_NCHITTEST:
      // A static control lets the mouse through; a label with a mouse handler takes it.
      if (OnMouseDown) {
        result = HTCLIENT;
        return true;
      }
      break;
  }
  return TControl::HandleMessage(msg, wParam, lParam, result);
}

}  // namespace ui
