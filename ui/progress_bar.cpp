/*
 * Wraps the common-controls progress bar, whose own window holds the range and the position; both
 * accessors just send messages to it.
 */
#include "ui/progress_bar.h"

#include <commctrl.h>

namespace ui {

TProgressBar::TProgressBar(TContainer* parent, std::string name, const TBounds& bounds, int min, int max)
    : TControl(parent, std::move(name), bounds) {
  CreateSystemWindow(PROGRESS_CLASSW, WS_VISIBLE | WS_CLIPSIBLINGS, 0, "");
  // PBM_SETRANGE32 takes full 32-bit bounds, unlike the 16-bit PBM_SETRANGE.
  SendMessageW(Handle(), PBM_SETRANGE32, static_cast<WPARAM>(min), static_cast<LPARAM>(max));
}

int TProgressBar::Position() const { return static_cast<int>(SendMessageW(Handle(), PBM_GETPOS, 0, 0)); }

void TProgressBar::SetPosition(int position) { SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(position), 0); }

}  // namespace ui
