// A timer of a form: OnTimer runs on the form's thread every Interval milliseconds while enabled.
#pragma once
#include "ui/types.h"

namespace ui {

class TForm;

class TTimer {
 public:
  TTimer(TForm& owner, unsigned interval, bool enabled);
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  bool Enabled() const { return isEnabled_; }
  void SetEnabled(bool enabled);
  unsigned Interval() const { return milliseconds_; }
  UINT_PTR Id() const { return reinterpret_cast<UINT_PTR>(this); }

  std::function<void(TTimer& Sender)> OnTimer;
  void Tick();

 private:
  void Apply();
  TForm& owner_;
  unsigned milliseconds_;
  bool isEnabled_;
};

}  // namespace ui
