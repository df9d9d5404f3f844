/*
 * Wraps the Win32 message loop in one process-wide application object. Run and ProcessMessages
 * both pass each message through Dispatch. Both set the terminated flag when the quit message
 * arrives, so a loop run from inside a handler and the main loop stop together.
 */
#include "ui/application.h"

#include "os/errors.h"
#include "os/text.h"
#include "ui/form.h"

namespace ui {

TApplication& Application() {
  static TApplication application;
  return application;
}

HINSTANCE TApplication::Instance() const { return GetModuleHandleW(nullptr); }

void TApplication::HandleException(std::exception_ptr error) {
  try {
    // Rethrowing recovers the exception's type for the catch clauses below.
    std::rethrow_exception(error);
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    if (OnException) {
      try {
        OnException(e);
        // If the handler itself throws, that is ignored and the plain error box is shown instead.
        return;
      } catch (...) {
      }
    }
    std::wstring text = Wide(e.what());
    MessageBoxW(nullptr, text.c_str(), L"", MB_OK | MB_ICONERROR | MB_TASKMODAL);
  } catch (...) {
    std::wstring text = Wide(Es("Error inesperado"));
    MessageBoxW(nullptr, text.c_str(), L"", MB_OK | MB_ICONERROR | MB_TASKMODAL);
  }
}

void TApplication::Dispatch(MSG& msg) {
  // A key message that the form's preview takes is neither translated nor dispatched.
  if (TForm::PreviewKeyMessage(msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

void TApplication::ProcessMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      terminatedFlag_ = true;
      break;
    }
    Dispatch(msg);
  }
}

void TApplication::Run(TForm& mainForm) {
  main_ = &mainForm;
  mainForm.Show();
  while (!terminatedFlag_) {
    MSG msg;
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // GetMessageW returns 0 for the quit message and -1 on failure; either ends the loop.
    if (got <= 0) {
      terminatedFlag_ = true;
      break;
    }
    Dispatch(msg);
  }
}

void TApplication::Terminate() { PostQuitMessage(0); }

}  // namespace ui
