#include "ui/timer.h"

#include "ui/form.h"

namespace ui {

TTimer::TTimer(TForm& owner, unsigned interval, bool enabled)
    : Owner(owner), Milliseconds(interval), IsEnabled(enabled) {
  Owner.AddTimer(this);
  Apply();
}

TTimer::~TTimer() {
  if (IsEnabled && Owner.Handle()) KillTimer(Owner.Handle(), Id());
  Owner.RemoveTimer(this);
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == IsEnabled) return;
  IsEnabled = enabled;
  Apply();
}

void TTimer::Apply() {
  if (!Owner.Handle()) return;
  if (IsEnabled)
    SetTimer(Owner.Handle(), Id(), Milliseconds, nullptr);
  else
    KillTimer(Owner.Handle(), Id());
}

void TTimer::Tick() {
  if (IsEnabled && OnTimer) OnTimer(*this);
}

}  // namespace ui
