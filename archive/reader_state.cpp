#include "archive/reader_state.h"

#include "os/system.h"

namespace archive {

void TOperationTiming::Start() {
  runningSince_ = os::TickCount();
  pauses_ = 0;
  elapsedMs_ = 0;
}

double TOperationTiming::ElapsedMs() const {
  if (pauses_ > 0) return elapsedMs_;
  return elapsedMs_ + static_cast<uint32_t>(os::TickCount() - runningSince_);
}

void TOperationTiming::Pause() {
  if (pauses_++ == 0) elapsedMs_ += static_cast<uint32_t>(os::TickCount() - runningSince_);
}

void TOperationTiming::Resume() {
  if (pauses_ > 0 && --pauses_ == 0) runningSince_ = os::TickCount();
}

}  // namespace archive
