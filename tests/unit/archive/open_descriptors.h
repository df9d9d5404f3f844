// The process's open file descriptors, counted in /proc/self/fd (Linux): a test compares the
// count before and after an operation to show that no file stayed open.
#pragma once
#ifdef __linux__
#include <dirent.h>

#include <cstddef>

namespace archive_test {

inline size_t OpenDescriptors() {
  size_t count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir)) ++count;
    closedir(dir);
  }
  return count;
}

}  // namespace archive_test
#endif
