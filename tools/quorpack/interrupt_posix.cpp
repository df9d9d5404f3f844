#include <signal.h>

#include "tools/quorpack/interrupt.h"

namespace quorpack {

namespace {
void OnSignal(int) { NoteInterrupt(); }
}  // namespace

void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait for the terminal ends; the handler is reset after the first
  // signal, so a second one ends the process.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace quorpack
