// Runs a program as a child process and measures it: wall time and peak resident memory,
// standard output discarded, standard error kept for a failure. The memory is the one GNU
// time reports: a child spawned straight from this process would carry this process's
// own peak into its rusage (Linux keeps the peak of the memory it had before exec).
#pragma once
#include <string>
#include <vector>

namespace bench {

struct ChildRun {
  double Seconds = 0;     // wall time
  double CpuSeconds = 0;  // user + system time of the child
  long PeakKb = 0;
  bool Succeeded = false;
  std::string Errors;  // the child's standard error when it failed
};

// ErrorLog and ErrorLog + ".peak" are the scratch files of one run.
ChildRun RunChild(const std::vector<std::string>& argv, const std::string& errorLog);

}  // namespace bench
