// A timer of a form: OnTimer runs on the form's thread every Interval milliseconds while enabled.
#pragma once
#include "ui/types.h"

namespace ui {

class TForm;

class TTimer {
 public:
  TTimer(TForm& Owner, unsigned Interval, bool Enabled);
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  bool Enabled() const { return IsEnabled; }
  void SetEnabled(bool enabled);
  unsigned Interval() const { return Milliseconds; }
  UINT_PTR Id() const { return reinterpret_cast<UINT_PTR>(this); }

  std::function<void(TTimer& Sender)> OnTimer;
  void Tick();

 private:
  void Apply();
  TForm& Owner;
  unsigned Milliseconds;
  bool IsEnabled;
};

}  // namespace ui
