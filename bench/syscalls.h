// The system calls a program makes, counted by strace (-c -f, children included): what
// each extracted file costs the extractor in calls, set beside another extractor's count.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace bench {

struct SyscallCount {
  std::map<std::string, long> Calls;  // by call name
  long Total = 0;
  bool Counted = false;  // false when strace could not run; Errors says why
  std::string Errors;
};

// Runs Argv under strace; Scratch is the name of its work files.
SyscallCount CountSyscalls(const std::vector<std::string>& argv, const std::string& scratch);

// Prints the calls per file of A and B side by side: the total, then every call that one
// of them makes at least once per ten files, the most frequent first.
void PrintSyscallsPerFile(const std::string& nameA, const SyscallCount& a, const std::string& nameB,
                          const SyscallCount& b, int files);

}  // namespace bench
