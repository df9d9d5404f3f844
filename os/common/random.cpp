#include "os/random.h"

#include <cstddef>

#include "os/system.h"

namespace os {

namespace {

// Values drawn from the system's source a batch at a time: one call serves many files'
// names, and each value is still the source's own, used once.
struct RandomBatch {
  static constexpr size_t kCount = 64;
  uint64_t Values[kCount] = {};
  size_t Next = kCount;
};

}  // namespace

uint64_t Random64() {
  thread_local RandomBatch batch;
  if (batch.Next == RandomBatch::kCount) {
    if (!FillRandom(batch.Values, sizeof batch.Values)) RaiseLastOsError();
    batch.Next = 0;
  }
  return batch.Values[batch.Next++];
}

}  // namespace os
