/*
 * Draws the group box inside the container's background paint: the usual fill, an etched frame
 * starting halfway down the caption's text height, and the caption over the frame on an opaque
 * background of the box colour.
 */
#include "ui/group_box.h"

#include "os/win32/holders.h"
#include "ui/dpi.h"

namespace ui {

TGroupBox::TGroupBox(TContainer* parent, std::string name, const TBounds& bounds, const std::string& caption)
    : TContainer(parent, std::move(name), bounds) {
  RegisterOwnClass(L"TGroupBox");
  CreateOwnWindow(L"TGroupBox", WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, caption);
}

void TGroupBox::PaintBackground(HDC dc, const RECT& client) {
  TContainer::PaintBackground(dc, client);
  os::win32::SelectedObject font(dc, Font().Handle());
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // The frame runs through the middle of the caption's line.
  RECT frame = client;
  // e.g. a text height of 13 puts the frame's top at 5.
  frame.top = metrics.tmHeight / 2 - 1;
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  std::wstring text = Wide(Caption());
  if (!text.empty()) {
    // The caption starts 8 layout units from the left; DT_CALCRECT shrinks the rectangle to the
    // text, so the opaque background covers only the text.
    RECT caption{Scale(8), 0, client.right, metrics.tmHeight};
    UINT flags = DT_LEFT | DT_SINGLELINE | DT_NOPREFIX;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &caption, flags | DT_CALCRECT);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, ColorToRGB(Color()));
    SetTextColor(dc, ColorToRGB(Enabled() ? Font().Color : clGrayText));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &caption, flags);
  }
}

bool TGroupBox::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // Text and enabled changes get the default handling and then a repaint, since the caption and
  // its grey colour are drawn here.
  if (msg == WM_SETTEXT || msg == WM_ENABLE) {
    result = DefaultHandler(msg, wParam, lParam);
    Invalidate();
    return true;
  }
  return TContainer::HandleMessage(msg, wParam, lParam, result);
}

}  // namespace ui
