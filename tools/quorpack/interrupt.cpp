#include "tools/quorpack/interrupt.h"

#include <atomic>

namespace quorpack {

namespace {
// Written by a signal handler (POSIX) or the console's handler thread (Windows).
std::atomic<bool> interrupted{false};
std::atomic<bool> ended{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
}  // namespace

bool Interrupted() { return interrupted.load(); }
void NoteInterrupt() { interrupted.store(true); }
void ClearInterrupted() { interrupted.store(false); }
void CommandEnded() { ended.store(true); }
bool CommandHasEnded() { return ended.load(); }

}  // namespace quorpack
