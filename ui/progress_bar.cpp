#include "ui/progress_bar.h"

#include <commctrl.h>

namespace ui {

TProgressBar::TProgressBar(TContainer* Parent, std::string Name, const TBounds& Bounds, int Min, int Max)
    : TControl(Parent, std::move(Name), Bounds) {
  CreateSystemWindow(PROGRESS_CLASSW, WS_VISIBLE | WS_CLIPSIBLINGS, 0, "");
  SendMessageW(Handle(), PBM_SETRANGE32, static_cast<WPARAM>(Min), static_cast<LPARAM>(Max));
}

int TProgressBar::Position() const { return static_cast<int>(SendMessageW(Handle(), PBM_GETPOS, 0, 0)); }

void TProgressBar::SetPosition(int position) { SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(position), 0); }

}  // namespace ui
