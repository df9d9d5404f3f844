// A one-line progress bar on a terminal's stderr; silent when stderr is not a terminal.
// Labels are code page 1252 and are shown as UTF-8.
#pragma once
#include <string>

class TProgressBar {
 public:
  TProgressBar();
  ~TProgressBar();
  // Redraws when the percent or the label changed.
  void Show(int percent, const std::string& label);
  // Clears the line so that normal output continues on a clean line.
  void Finish();
  bool Active() const { return active_; }

 private:
  bool active_;
  int lastPercent_ = -1;
  std::string lastLabel_;
  bool drawn_ = false;
};
