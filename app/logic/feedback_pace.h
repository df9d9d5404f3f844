// When the install view shows the file being written: the first file of an extraction at
// once, then at most one file per interval. Small files are written faster than their path
// is measured for the label and the label redrawn, so showing each one would cost more than
// writing it; the window shows the file it holds back once the extraction ends.
#pragma once
#include <cstdint>

namespace app {

class FeedbackPace {
 public:
  explicit FeedbackPace(uint32_t intervalMs) : interval_(intervalMs) {}

  // A new extraction: its first file is shown at once.
  void Restart() { started_ = false; }

  // True when a file that starts at Now (a tick count in milliseconds, which wraps) is
  // to be shown; it then counts as the last one shown.
  bool Due(uint32_t now) {
    if (started_ && now - last_ < interval_) return false;
    started_ = true;
    last_ = now;
    return true;
  }

 private:
  uint32_t interval_;
  uint32_t last_ = 0;
  bool started_ = false;
};

}  // namespace app
