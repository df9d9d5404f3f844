#include "os/random.h"

#include "os/system.h"

namespace os {

uint64_t Random64() {
  uint64_t value = 0;
  if (!FillRandom(&value, sizeof value)) RaiseLastOsError();
  return value;
}

}  // namespace os
