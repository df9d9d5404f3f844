// Bytes from the system's own random source, for names nobody may guess ahead: the
// system-preferred generator (BCryptGenRandom) on Windows, getrandom on POSIX.
#pragma once
#include <cstddef>
#include <cstdint>

namespace os {

// Fills Buffer with Count random bytes; false (with LastError) when the source fails.
bool FillRandom(void* buffer, size_t count);
// A random 64-bit value; throws EOSError when the source fails.
uint64_t Random64();

}  // namespace os
