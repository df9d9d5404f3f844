/*
 * Runs argv under /usr/bin/time and waits for it, timing the wait on a steady clock. The time file
 * is then parsed for peak memory and CPU time, and the error log is read into Errors only when the
 * run did not exit with status 0. Both scratch files are overwritten on every run.
 */
#include "bench/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

extern char** environ;

namespace bench {

ChildRun RunChild(const std::vector<std::string>& argv, const std::string& errorLog) {
  const std::string peakFile = errorLog + ".peak";
  // The "%M %U %S" format writes peak resident kilobytes, user seconds and system seconds on one
  // line. "-o" sends them to their own file so they never mix with the child's standard error.
  std::vector<std::string> timed = {"/usr/bin/time", "-f", "%M %U %S", "-o", peakFile};
  timed.insert(timed.end(), argv.begin(), argv.end());
  std::vector<char*> args;
  for (const std::string& a : timed) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These actions apply only in the child: descriptor 1 goes to /dev/null, and descriptor 2 goes
  // to the error log, truncated each run.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

  ChildRun run;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // A nonzero return means /usr/bin/time itself did not start; Seconds, PeakKb and Succeeded keep
  // their defaults.
  if (spawned != 0) {
    run.Errors = "cannot start " + argv[0];
    return run;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::ifstream peak(peakFile);
  for (std::string line; std::getline(peak, line);) {  // the last line; a failure is reported before it
    double user = 0, system = 0;
    // Each line that parses as three numbers overwrites the figures, so the last such line wins.
    // For example, "52340 1.20 0.30" gives PeakKb 52340 and CpuSeconds 1.5.
    if (std::sscanf(line.c_str(), "%ld %lf %lf", &run.PeakKb, &user, &system) == 3) run.CpuSeconds = user + system;
  }
  // A child ended by a signal fails WIFEXITED and so counts as failed.
  run.Succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!run.Succeeded) {
    std::ifstream log(errorLog);
    run.Errors = std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
  }
  return run;
}

}  // namespace bench
