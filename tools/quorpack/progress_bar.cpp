/*
 * Each redraw starts with a carriage return and ends with ESC[K, which erases the rest of the
 * line, so a new bar overwrites the old one. Finish erases the line and forgets the cached percent
 * and label, so the next Show draws again.
 */
#include "tools/quorpack/progress_bar.h"

#include <cstdio>

#include "os/text.h"
#include "tools/quorpack/printable.h"

namespace quorpack {

namespace {
constexpr int kWidth = 30;
constexpr size_t kLabelWidth = 40;
}  // namespace

void ConsoleProgressBar::Show(int percent, const std::string& label) {
  if (!active_ || (percent == lastPercent_ && label == lastLabel_)) return;
  lastPercent_ = percent;
  lastLabel_ = label;
  // Only the bar is clamped: 50 fills 15 of the 30 cells, while the printed number keeps the raw
  // percent.
  int filled = percent < 0 ? 0 : percent > 100 ? kWidth : percent * kWidth / 100;
  std::string bar(static_cast<size_t>(filled), '#');
  bar.resize(kWidth, '.');
  const std::string printable = Printable(label);
  std::string shown =
      printable.size() > kLabelWidth ? "..." + printable.substr(printable.size() - (kLabelWidth - 3)) : printable;
  char number[8];
  std::snprintf(number, sizeof number, "%3d%%", percent);
  out_ << "\r[" << bar << "] " << number << ' ' << os::Utf8FromCp1252(shown) << "\x1b[K" << std::flush;
  drawn_ = true;
}

void ConsoleProgressBar::Finish() {
  if (!drawn_) return;
  out_ << "\r\x1b[K" << std::flush;
  drawn_ = false;
  lastPercent_ = -1;
  lastLabel_.clear();
}

}  // namespace quorpack
