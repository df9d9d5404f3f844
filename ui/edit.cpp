#include "ui/edit.h"

namespace ui {

TEdit::TEdit(TContainer* parent, std::string name, const TBounds& bounds, const std::string& text)
    : TControl(parent, std::move(name), bounds) {
  CreateSystemWindow(L"EDIT", WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, text);
}

bool TEdit::Reflected(UINT msg, WPARAM wParam, LPARAM, LRESULT& result) {
  // A disabled edit asks for static colours: it keeps the window colour, with grey text.
  if (msg != WM_CTLCOLOREDIT && msg != WM_CTLCOLORSTATIC) return false;
  HDC dc = reinterpret_cast<HDC>(wParam);
  SetTextColor(dc, ColorToRGB(Enabled() ? Font().Color : clGrayText));
  SetBkColor(dc, ColorToRGB(clWindow));
  result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
  return true;
}

}  // namespace ui
