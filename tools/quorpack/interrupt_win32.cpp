#include <windows.h>

#include "tools/quorpack/interrupt.h"

namespace quorpack {

namespace {

constexpr DWORD kCloseWaitMs = 4000;  // the system ends the process after about five seconds
constexpr DWORD kPollMs = 50;

// Runs on a thread of its own, started by the system.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  static LONG seen = 0;
  if (InterlockedIncrement(&seen) > 1 && (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT))
    return FALSE;  // a second interrupt: the default handler ends the process
  NoteInterrupt();
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  // Closing the console, logging off, shutting down: the process ends when this returns.
  for (DWORD waited = 0; waited < kCloseWaitMs && !CommandHasEnded(); waited += kPollMs) Sleep(kPollMs);
  return TRUE;
}

}  // namespace

void CatchInterrupts() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

}  // namespace quorpack
