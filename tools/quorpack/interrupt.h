// Interrupts: Ctrl-C and termination requests (SIGINT and SIGTERM; on Windows the console's
// Ctrl-C, Ctrl-Break and close events) are caught, so that a running command stops through
// the engine's abort at its next step: the temporary files are removed, nothing
// half-written is left under a final name, and quorpack says "Operación cancelada" and
// exits with kExitInterrupted. A second interrupt ends the process at once.
#pragma once

namespace quorpack {

// Installs the handlers; once, before a command runs.
void CatchInterrupts();
// Whether an interrupt has arrived.
bool Interrupted();
// The command has ended (Windows: a console that is being closed waits for it, up to the
// few seconds the system allows, so that the temporary files can go).
void CommandEnded();
// Forgets an interrupt (tests, between commands run in one process).
void ClearInterrupted();
// For the handlers.
void NoteInterrupt();
bool CommandHasEnded();

}  // namespace quorpack
