/*
 * Runs a command under strace with per-call counting, reads back the summary table strace writes
 * to a scratch file, and prints two such counts per extracted file side by side. CountSyscalls is
 * run once per program; PrintSyscallsPerFile only reads the two results and the file count, and
 * prints no call rows when either count is missing.
 */
#include "bench/syscalls.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "bench/child_process.h"

namespace bench {

SyscallCount CountSyscalls(const std::vector<std::string>& argv, const std::string& scratch) {
  const std::string table = scratch + ".strace";
  // -U name,calls keeps only the two columns the parser below reads, and -o writes the table to
  // its own file so it never mixes with the command's output.
  std::vector<std::string> traced = {"strace", "-f", "-c", "-U", "name,calls", "-o", table};
  traced.insert(traced.end(), argv.begin(), argv.end());
  SyscallCount count;
  const ChildRun run = RunChild(traced, scratch);
  if (!run.Succeeded) {
    count.Errors = run.Errors;
    return count;
  }
  // "name calls" lines between two rules, then "total calls".
  std::ifstream in(table);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string name;
    long calls = 0;
    // Rule lines, blank lines and the "syscall" header either fail to parse as a name and a number
    // or are skipped, so only name-count rows go on.
    if (!(fields >> name >> calls) || name == "syscall") continue;
    if (name == "total") {
      count.Total = calls;
      count.Counted = true;
    } else {
      count.Calls[name] = calls;
    }
  }
  // A run that succeeded but left no total line still counts as not counted.
  if (!count.Counted) count.Errors = "no total in " + table;
  return count;
}

void PrintSyscallsPerFile(const std::string& nameA, const SyscallCount& a, const std::string& nameB,
                          const SyscallCount& b, int files) {
  if (!a.Counted || !b.Counted || files <= 0) {
    std::printf("\n  system calls: not counted (%s)\n", (a.Counted ? b.Errors : a.Errors).c_str());
    return;
  }
  const double n = files;
  std::printf("\n  %-52s %9s %9s\n", "system calls per file (strace -c -f)", nameA.c_str(), nameB.c_str());
  std::printf("  %-52s %9.2f %9.2f\n", "all calls", static_cast<double>(a.Total) / n, static_cast<double>(b.Total) / n);
  std::vector<std::pair<long, std::string>> frequent;
  for (const auto& [call, calls] : a.Calls) {
    const auto other = b.Calls.find(call);
    // A call is kept when either program makes it at least once per ten files: with 200 files, 20
    // calls in either count is enough, since 20 * 10 >= 200.
    const long most = std::max(calls, other == b.Calls.end() ? 0L : other->second);
    if (most * 10 >= files) frequent.emplace_back(most, call);
  }
  // Only calls that A lacks are added here, so no call is listed twice.
  for (const auto& [call, calls] : b.Calls)
    if (!a.Calls.count(call) && calls * 10 >= files) frequent.emplace_back(calls, call);
  // Sorting the pairs in reverse puts the largest count first; equal counts fall back to reverse
  // name order.
  std::sort(frequent.rbegin(), frequent.rend());
  auto per = [n](const SyscallCount& c, const std::string& call) {
    const auto found = c.Calls.find(call);
    return found == c.Calls.end() ? 0.0 : static_cast<double>(found->second) / n;
  };
  for (const auto& [most, call] : frequent)
    std::printf("  %-52s %9.2f %9.2f\n", ("  " + call).c_str(), per(a, call), per(b, call));
}

}  // namespace bench
