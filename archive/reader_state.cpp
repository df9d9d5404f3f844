/*
 * Tracks an operation's running time from tick counts. Pauses nest by a counter: the first Pause
 * banks the interval since the clock last started, and the last Resume restarts it.
 */
#include "archive/reader_state.h"

#include "os/system.h"

namespace archive {

void OperationTiming::Start() {
  runningSince_ = os::TickCount();
  pauses_ = 0;
  elapsedMs_ = 0;
}

double OperationTiming::ElapsedMs() const {
  if (pauses_ > 0) return elapsedMs_;
  return elapsedMs_ + static_cast<uint32_t>(os::TickCount() - runningSince_);
}

void OperationTiming::Pause() {
  if (pauses_++ == 0) elapsedMs_ += static_cast<uint32_t>(os::TickCount() - runningSince_);
}

void OperationTiming::Resume() {
  if (pauses_ > 0 && --pauses_ == 0) runningSince_ = os::TickCount();
}

}  // namespace archive
