#include "tools/quorpack/progress_bar.h"

#include <cstdio>

#include "os/text.h"

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

TProgressBar::TProgressBar() : active_(isatty(fileno(stderr)) != 0) {}

TProgressBar::~TProgressBar() { Finish(); }

void TProgressBar::Show(int percent, const std::string& label) {
  if (!active_ || (percent == lastPercent_ && label == lastLabel_)) return;
  lastPercent_ = percent;
  lastLabel_ = label;
  constexpr int kWidth = 30;
  int filled = percent < 0 ? 0 : percent > 100 ? kWidth : percent * kWidth / 100;
  std::string bar(filled, '#');
  bar.resize(kWidth, '.');
  std::string shown = os::Utf8FromCp1252(label.size() > 40 ? "..." + label.substr(label.size() - 37) : label);
  std::fprintf(stderr, "\r[%s] %3d%% %s\x1b[K", bar.c_str(), percent, shown.c_str());
  std::fflush(stderr);
  drawn_ = true;
}

void TProgressBar::Finish() {
  if (!drawn_) return;
  std::fprintf(stderr, "\r%-80s\r", "");
  std::fflush(stderr);
  drawn_ = false;
}
