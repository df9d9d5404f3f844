/*
 * Timer registered with its form, using its own address as the unique Win32 timer id; Apply does
 * nothing while the form has no window.
 */
#include "ui/timer.h"

#include "ui/form.h"

namespace ui {

TTimer::TTimer(TForm& owner, unsigned interval, bool enabled)
    : owner_(owner), milliseconds_(interval), isEnabled_(enabled) {
  owner_.AddTimer(this);
  Apply();
}

TTimer::~TTimer() {
  if (isEnabled_ && owner_.Handle()) KillTimer(owner_.Handle(), Id());
  owner_.RemoveTimer(this);
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == isEnabled_) return;
  isEnabled_ = enabled;
  Apply();
}

void TTimer::Apply() {
  if (!owner_.Handle()) return;
  if (isEnabled_)
    SetTimer(owner_.Handle(), Id(), milliseconds_, nullptr);
  else
    KillTimer(owner_.Handle(), Id());
}

void TTimer::Tick() {
  // Ticks that arrive while the timer is disabled are ignored.
  if (isEnabled_ && OnTimer) OnTimer(*this);
}

}  // namespace ui
