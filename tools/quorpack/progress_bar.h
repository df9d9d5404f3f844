// A one-line progress bar redrawn in place on a terminal; silent when inactive (output
// that is not a terminal). Labels are code page 1252 and are shown as UTF-8.
#pragma once
#include <ostream>
#include <string>

namespace quorpack {

class ConsoleProgressBar {
 public:
  ConsoleProgressBar(std::ostream& out, bool active) : out_(out), active_(active) {}
  ~ConsoleProgressBar() { Finish(); }
  ConsoleProgressBar(const ConsoleProgressBar&) = delete;
  ConsoleProgressBar& operator=(const ConsoleProgressBar&) = delete;

  // Redraws when the percent or the label changed.
  void Show(int percent, const std::string& label);
  // Clears the line so that other output continues on a clean line.
  void Finish();

 private:
  std::ostream& out_;
  bool active_;
  int lastPercent_ = -1;
  std::string lastLabel_;
  bool drawn_ = false;
};

}  // namespace quorpack
