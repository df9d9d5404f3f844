// The application object: the message loop, message processing from inside handlers, the
// end of the program, and the one place where exceptions that reach a window callback are
// shown (or, for the silent abort, swallowed).
#pragma once
#include <exception>
#include <functional>

#include "ui/types.h"

namespace ui {

class TForm;

class TApplication {
 public:
  HINSTANCE Instance() const;

  // Shows an exception that reached a window callback; the silent abort shows nothing.
  // Without a handler the text goes to a plain error box.
  std::function<void(const std::exception&)> OnException;
  void HandleException(std::exception_ptr error);

  // Shows mainForm and runs the message loop until the program is asked to end.
  void Run(TForm& mainForm);
  // Lets every pending window message run, then returns.
  void ProcessMessages();
  // Asks the program to end: the message loop stops when it next looks for a message.
  void Terminate();
  bool Terminated() const { return terminatedFlag_; }
  TForm* MainForm() const { return main_; }

 private:
  void Dispatch(MSG& msg);
  TForm* main_ = nullptr;
  bool terminatedFlag_ = false;
};

TApplication& Application();

// Runs f at a Win32 callback boundary: no exception passes out.
template <class F>
void Guarded(F&& f) noexcept {
  try {
    f();
  } catch (...) {
    Application().HandleException(std::current_exception());
  }
}

}  // namespace ui
