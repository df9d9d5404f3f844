// The benchmarks of the archive engine and quorpack, measured in one run and printed as
// ratios, never as bare times:
//  - the floor the format sets: zlib's uncompress plus the block checksum over the same
//    blocks, in memory;
//  - `quorpack test` and `quorpack extract --no-verify` (to disk) against that floor;
//  - the cost of the check before the first write: `quorpack extract` (every block's
//    checksum checked first, as the installer does) against `extract --no-verify`, both
//    run in every repetition (in turn first) and compared pair by pair;
//  - extraction against unzip extracting the same files from a zip made with zip -9;
//  - the same for a package of many small files in nested folders, and the system calls
//    per file of both extractors (strace);
//  - `quorpack build` on two threads against one;
//  - the peak memory of test and extraction for two package sizes;
//  - the block compressors (zlib 9, libdeflate 9 to 12, --best) on both contents, stored
//    size and time against zlib level 9 (bench/compression.h);
//  - with --baseline, the many small files extracted by this quorpack against an earlier
//    one (an earlier build's binary), pair by pair, each side in turn first;
//  - with --stub, the size of the installer stub (instalar.exe of the win64 build) and of
//    its debug information kept beside it.
// The content is generated (deterministic): text, executable-like binaries and data that
// is already compressed. Every measure is the median of its repetitions.
//
//   quor_bench --quorpack PATH --work FOLDER [--megabytes N] [--repetitions R]
//              [--many-files N] [--stub INSTALAR.EXE] [--baseline QUORPACK]
//              [Google Benchmark flags]
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "archive/checksum.h"
#include "bench/child_process.h"
#include "bench/compression.h"
#include "bench/content.h"
#include "bench/engine_inflate.h"
#include "bench/package_blocks.h"
#include "bench/syscalls.h"

namespace fs = std::filesystem;

namespace bench {
namespace {

constexpr double kMiB = 1024.0 * 1024.0;

struct Settings {
  std::string Quorpack;
  std::string Baseline;  // an earlier quorpack, measured against this one pair by pair
  std::string Stub;      // the win64 build's instalar.exe, for its size
  std::string Work = "build/bench";
  int64_t Megabytes = 128;
  int Repetitions = 5;
  int ManyFiles = 5000;  // files of the many-small-files package
};

// The packages and their sources, prepared before anything is measured.
struct Workspace {
  std::string Stub, BigContent, SmallContent, BigPackage, SmallPackage, Zip, Output, Log;
  ContentSummary Big, Small;
  PackageBlocks Blocks;                           // of the big package
  std::string ManyContent, ManyPackage, ManyZip;  // many small files in nested folders
  ContentSummary Many;
};

// What one repetition of a benchmark measured: wall time, processor time, peak memory,
// and the counters of a pair (see PairBenchmark).
using Sample = std::map<std::string, double>;

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

class SampleReporter : public benchmark::BenchmarkReporter {
 public:
  std::map<std::string, std::vector<Sample>> Samples;

  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const std::string& name = run.run_name.function_name;
      if (run.error_occurred) {
        std::fprintf(stderr, "quor_bench: %s failed: %s\n", name.c_str(), run.error_message.c_str());
        continue;
      }
      Sample sample{{"wall", run.real_accumulated_time / static_cast<double>(run.iterations)}};
      // Processor time comes as a counter: the child's, or the floor's timed part.
      for (const auto& [counter, value] : run.counters) sample[counter == "cpu_s" ? "cpu" : counter] = value.value;
      Samples[name].push_back(sample);
      std::printf("  measured %s (run %lld)\n", name.c_str(), static_cast<long long>(run.repetition_index + 1));
      std::fflush(stdout);
    }
  }
};

// The median over the repetitions of one benchmark's figure (the peak memory: its largest).
class Results {
 public:
  explicit Results(const std::map<std::string, std::vector<Sample>>& samples) : samples_(samples) {}
  bool Has(const std::string& name) const { return samples_.count(name) != 0; }
  std::vector<double> All(const std::string& name, const std::string& key) const {
    std::vector<double> values;
    for (const Sample& sample : samples_.at(name))
      if (sample.count(key)) values.push_back(sample.at(key));
    return values;
  }
  double Get(const std::string& name, const std::string& key) const { return Median(All(name, key)); }
  double Peak(const std::string& name, const std::string& key = "peak_kb") const {
    const std::vector<double> values = All(name, key);
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
  }

 private:
  const std::map<std::string, std::vector<Sample>>& samples_;
};

void Check(const ChildRun& run, const std::string& what) {
  if (!run.Succeeded) throw std::runtime_error(what + " failed: " + run.Errors);
}

std::vector<std::string> BuildCommand(const Settings& s, const Workspace& w, const std::string& content,
                                      const std::string& out, int threads) {
  return {s.Quorpack, "build", "--threads", std::to_string(threads), "--stub", w.Stub, "--out", out, content};
}

// The package of many small files and its zip -9.
void PrepareMany(const Settings& s, Workspace& w) {
  const fs::path work = fs::absolute(s.Work);
  w.ManyContent = (work / "content-many").string();
  w.ManyPackage = (work / "MANY.EXE").string();
  w.ManyZip = (work / "many.zip").string();
  std::printf("preparing: %d small files, their package and zip -9\n", s.ManyFiles);
  std::fflush(stdout);
  w.Many = WriteManyFiles(w.ManyContent, s.ManyFiles, 3);
  Check(RunChild(BuildCommand(s, w, w.ManyContent, w.ManyPackage, 2), w.Log), "quorpack build");
  fs::remove(w.ManyZip);
  Check(RunChild({"sh", "-c", "cd \"$0\" && zip -9 -r -q -X \"$1\" .", w.ManyContent, w.ManyZip}, w.Log), "zip -9");
}

Workspace Prepare(const Settings& s) {
  Workspace w;
  fs::create_directories(s.Work);
  const fs::path work = fs::absolute(s.Work);
  w.Stub = (work / "stub.exe").string();
  w.BigContent = (work / "content-big").string();
  w.SmallContent = (work / "content-small").string();
  w.BigPackage = (work / "BIG.EXE").string();
  w.SmallPackage = (work / "SMALL.EXE").string();
  w.Zip = (work / "big.zip").string();
  w.Output = (work / "out").string();
  w.Log = (work / "child.log").string();
  {
    std::ofstream stub(w.Stub, std::ios::binary);
    stub << "MZ" << std::string(4094, '\0');
  }
  std::printf("preparing: content of %lld MiB and %lld MiB, packages, zip -9\n", static_cast<long long>(s.Megabytes),
              static_cast<long long>(s.Megabytes / 8));
  std::fflush(stdout);
  w.Big = WriteContent(w.BigContent, s.Megabytes * 1024 * 1024, 1);
  w.Small = WriteContent(w.SmallContent, s.Megabytes * 1024 * 1024 / 8, 2);
  Check(RunChild(BuildCommand(s, w, w.BigContent, w.BigPackage, 2), w.Log), "quorpack build");
  Check(RunChild(BuildCommand(s, w, w.SmallContent, w.SmallPackage, 2), w.Log), "quorpack build");
  fs::remove(w.Zip);
  Check(RunChild({"sh", "-c", "cd \"$0\" && zip -9 -r -q -X \"$1\" .", w.BigContent, w.Zip}, w.Log), "zip -9");
  w.Blocks = LoadPackageBlocks(w.BigPackage);
  PrepareMany(s, w);
  return w;
}

// A child process per iteration, timed alone (Before runs outside the time).
void ChildBenchmark(benchmark::State& state, const std::vector<std::string>& argv, const Workspace& w, int64_t bytes,
                    const std::function<void()>& before) {
  double peak = 0, cpu = 0;
  for (auto _ : state) {
    if (before) before();
    ChildRun run = RunChild(argv, w.Log);
    if (!run.Succeeded) {
      state.SkipWithError(("failed: " + run.Errors).c_str());
      break;
    }
    state.SetIterationTime(run.Seconds);
    peak = std::max(peak, static_cast<double>(run.PeakKb));
    cpu += run.CpuSeconds;
  }
  state.SetBytesProcessed(bytes * static_cast<int64_t>(state.iterations()));
  state.counters["peak_kb"] = peak;
  state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

// Two child processes per iteration, A and B, each after its Before (outside the time),
// in turn first, so that neither always runs on a warmer cache or a quieter machine. The
// counters a_s, b_s (wall), a_cpu, b_cpu and a_peak_kb keep both; a repetition's ratio
// A / B is taken from the same iteration.
void PairBenchmark(benchmark::State& state, const std::vector<std::string>& a, const std::vector<std::string>& b,
                   const Workspace& w, const std::function<void()>& before) {
  static int turn = 0;  // counts the iterations of all repetitions
  double seconds[2] = {}, cpu[2] = {}, peak = 0;
  for (auto _ : state) {
    const bool aFirst = turn++ % 2 == 0;
    double iteration = 0;
    for (int k = 0; k < 2; ++k) {
      const int which = (k == 0) == aFirst ? 0 : 1;
      if (before) before();
      ChildRun run = RunChild(which == 0 ? a : b, w.Log);
      if (!run.Succeeded) {
        state.SkipWithError(("failed: " + run.Errors).c_str());
        return;
      }
      seconds[which] += run.Seconds;
      cpu[which] += run.CpuSeconds;
      iteration += run.Seconds;
      if (which == 0) peak = std::max(peak, static_cast<double>(run.PeakKb));
    }
    state.SetIterationTime(iteration);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["a_s"] = seconds[0] / n;
  state.counters["b_s"] = seconds[1] / n;
  state.counters["a_cpu"] = cpu[0] / n;
  state.counters["b_cpu"] = cpu[1] / n;
  state.counters["a_peak_kb"] = peak;
}

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The floor: what checking and inflating the blocks costs alone, in memory. Each block is
// first copied into a small buffer outside the time, so that the floor reads it from the
// cache as the engine does after its read, and is never slowed by the package's size.
void Floor(benchmark::State& state, const PackageBlocks& package) {
  std::vector<Bytef> in(static_cast<size_t>(package.BlockSize) * 2), out(static_cast<size_t>(package.BlockSize));
  double cpu = 0;
  for (auto _ : state) {
    double seconds = 0;
    for (const StoredBlock& block : package.Blocks) {
      std::memcpy(in.data(), block.Data, block.Size);
      const double cpuStart = ThreadCpuSeconds();
      auto start = std::chrono::steady_clock::now();
      if (archive::BlockChecksum(in.data(), block.Size) != block.Check) {
        state.SkipWithError("checksum");
        return;
      }
      if (block.Compressed) {
        uLongf produced = static_cast<uLongf>(out.size());
        if (uncompress(out.data(), &produced, in.data(), static_cast<uLong>(block.Size)) != Z_OK) {
          state.SkipWithError("uncompress");
          return;
        }
        benchmark::DoNotOptimize(out.data());
      }
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      cpu += ThreadCpuSeconds() - cpuStart;
    }
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(package.DataBytes * static_cast<int64_t>(state.iterations()));
  state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

void Register(const Settings& s, const Workspace& w) {
  const int64_t big = w.Blocks.DataBytes;
  const int64_t small = w.Small.Bytes;
  // The output of the run before removed, and the disk given what is still to be written
  // (untimed): the extraction flushes its volume before its commit, and must not be
  // charged for the earlier steps' writes and deletes.
  auto clean = [&w] {
    fs::remove_all(w.Output);
    sync();
  };
  auto child = [&](const char* name, std::vector<std::string> argv, int64_t bytes, std::function<void()> before) {
    benchmark::RegisterBenchmark(
        name, [argv, bytes, before, &w](benchmark::State& state) { ChildBenchmark(state, argv, w, bytes, before); })
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(s.Repetitions)
        ->Unit(benchmark::kMillisecond);
  };
  benchmark::RegisterBenchmark("floor", [&w](benchmark::State& state) { Floor(state, w.Blocks); })
      ->UseManualTime()
      ->Iterations(1)
      ->Repetitions(s.Repetitions)
      ->Unit(benchmark::kMillisecond);
  child("test", {s.Quorpack, "test", w.BigPackage}, big, nullptr);
  // A: extraction as the installer does it (checked first); B: without the check.
  const std::vector<std::string> verified{s.Quorpack, "extract", w.BigPackage, "-o", w.Output};
  const std::vector<std::string> unverified{s.Quorpack, "extract", "--no-verify", w.BigPackage, "-o", w.Output};
  if (!s.Baseline.empty()) {
    // The many small files extracted by this quorpack and by the earlier one, in turn.
    const std::vector<std::string> now{s.Quorpack, "extract", w.ManyPackage, "-o", w.Output};
    const std::vector<std::string> then{s.Baseline, "extract", w.ManyPackage, "-o", w.Output};
    benchmark::RegisterBenchmark(
        "baseline_pair", [now, then, clean, &w](benchmark::State& state) { PairBenchmark(state, now, then, w, clean); })
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(s.Repetitions)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("extract_pair",
                               [verified, unverified, clean, &w](benchmark::State& state) {
                                 PairBenchmark(state, verified, unverified, w, clean);
                               })
      ->UseManualTime()
      ->Iterations(1)
      ->Repetitions(s.Repetitions)
      ->Unit(benchmark::kMillisecond);
  child("unzip", {"unzip", "-q", "-o", w.Zip, "-d", w.Output}, big, clean);
  child("test_small", {s.Quorpack, "test", w.SmallPackage}, small, nullptr);
  child("extract_small", {s.Quorpack, "extract", w.SmallPackage, "-o", w.Output}, small, clean);
  const std::string built = (fs::absolute(s.Work) / "BUILT.EXE").string();
  child("build_1", BuildCommand(s, w, w.BigContent, built, 1), big, nullptr);
  child("build_2", BuildCommand(s, w, w.BigContent, built, 2), big, nullptr);
  child("extract_many", {s.Quorpack, "extract", w.ManyPackage, "-o", w.Output}, w.Many.Bytes, clean);
  child("unzip_many", {"unzip", "-q", "-o", w.ManyZip, "-d", w.Output}, w.Many.Bytes, clean);
  RegisterEngineInflate(w.Blocks, s.Repetitions);
  RegisterCompression(w.BigContent, w.ManyContent, w.Blocks.BlockSize, 2, s.Repetitions);
}

// The system calls of both extractors of the many small files, counted once each after
// the timed runs (strace slows its program down).
void PrintManySyscalls(const Workspace& w, const std::string& quorpack) {
  fs::remove_all(w.Output);
  const SyscallCount quor = CountSyscalls({quorpack, "extract", w.ManyPackage, "-o", w.Output}, w.Log);
  fs::remove_all(w.Output);
  const SyscallCount unzip = CountSyscalls({"unzip", "-q", "-o", w.ManyZip, "-d", w.Output}, w.Log);
  fs::remove_all(w.Output);
  PrintSyscallsPerFile("quorpack", quor, "unzip", unzip, w.Many.Files);
}

// The target is judged on the wall-clock ratio; the processor-time ratio shows the same
// comparison with the waiting for a busy machine's cores taken out.
void PrintRatio(const char* what, double wall, double cpu, double target) {
  char cpuText[16] = "";
  if (cpu > 0) std::snprintf(cpuText, sizeof cpuText, "%.3fx", cpu);
  std::printf("  %-52s %6.3fx %7s   >= %.2fx  %s\n", what, wall, cpuText, target, wall >= target ? "met" : "MISSED");
}

// A cost: the measure against the same work without it, at most Target.
void PrintCost(const char* what, double wall, double cpu, double target) {
  std::printf("  %-52s %6.3fx %6.3fx   <= %.2fx  %s\n", what, wall, cpu, target, wall <= target ? "met" : "MISSED");
}

// The stub every package carries, and its debug information kept beside it.
void PrintStub(const std::string& stub) {
  std::error_code error;
  const auto size = fs::file_size(stub, error);
  if (error) {
    std::printf("\n  stub: %s not found (build the win64 preset)\n", stub.c_str());
    return;
  }
  const auto debug = fs::file_size(stub + ".debug", error);
  const double limit = 600 * 1024;
  std::printf("\n  %-52s %7.1f KiB   <= 600 KiB  %s\n", "installer stub (instalar.exe, what every package carries)",
              static_cast<double>(size) / 1024, static_cast<double>(size) <= limit ? "met" : "MISSED");
  if (!error)
    std::printf("  %-52s %7.1f KiB\n", "  its debug information, kept in instalar.exe.debug",
                static_cast<double>(debug) / 1024);
}

void PrintMemory(const char* what, double bigKb, double smallKb, int64_t bigMiB, int64_t smallMiB) {
  const double limit = 8 * 1024;
  std::printf("  %-24s %8.1f MiB (%lld MiB)  %8.1f MiB (%lld MiB)   < 8 MiB  %s\n", what, bigKb / 1024,
              static_cast<long long>(bigMiB), smallKb / 1024, static_cast<long long>(smallMiB),
              bigKb < limit && smallKb < limit ? "met" : "MISSED");
}

// The ratio A / B of each repetition of a pair, for one figure (s: wall, cpu).
std::vector<double> PairRatios(const Results& r, const std::string& name, const std::string& figure) {
  const std::vector<double> a = r.All(name, "a_" + figure), b = r.All(name, "b_" + figure);
  std::vector<double> ratios;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (b[i] > 0) ratios.push_back(a[i] / b[i]);
  return ratios;
}

size_t ManyFolderCount(const Workspace& w) {
  size_t folders = 0;
  for (const auto& entry : fs::recursive_directory_iterator(w.ManyContent)) folders += entry.is_directory();
  return folders;
}

// Prints what was measured (a --benchmark_filter may leave measures out).
void PrintTable(const Settings& s, const Workspace& w, const Results& r) {
  size_t compressed = 0;
  for (const StoredBlock& b : w.Blocks.Blocks) compressed += b.Compressed;
  std::printf("\nQuor benchmarks, measured in one run (median of %d runs each)\n", s.Repetitions);
  std::printf("  build measured: quorpack %s, %s build, GCC %s, zlib %s\n", s.Quorpack.c_str(), QUOR_BUILD_TYPE,
              __VERSION__, zlibVersion());
  std::printf("  package: %.1f MiB of data in %d files, %.1f MiB stored, %zu blocks (%zu compressed)\n",
              static_cast<double>(w.Blocks.DataBytes) / kMiB, w.Big.Files,
              static_cast<double>(w.Blocks.File.size()) / kMiB, w.Blocks.Blocks.size(), compressed);
  std::printf("  floor: zlib uncompress + block checksum over the same blocks, in memory\n");
  bool headed = false;
  // A time: a benchmark's own, or one side of the extraction pair (extract_noverify is B).
  auto time = [&r](const std::string& name, const char* figure) -> std::optional<double> {
    if (name == "extract_noverify") {
      if (!r.Has("extract_pair")) return std::nullopt;
      return r.Get("extract_pair", std::string("b_") + (figure == std::string("wall") ? "s" : "cpu"));
    }
    if (!r.Has(name)) return std::nullopt;
    return r.Get(name, figure);
  };
  auto ratio = [&](const char* what, const std::string& a, const std::string& b, double target, bool cpuToo) {
    const auto wa = time(a, "wall"), wb = time(b, "wall");
    if (!wa || !wb) return;
    const auto ca = time(a, "cpu"), cb = time(b, "cpu");
    if (!headed) std::printf("\n  %-52s %7s %7s   %s\n", "measure (speed ratio)", "wall", "cpu", "target");
    headed = true;
    PrintRatio(what, *wa / *wb, cpuToo && ca && cb ? *ca / *cb : 0, target);
  };
  ratio("checksum + engine inflate (libdeflate) against the floor", "floor", "floor_engine", 1.0, false);
  ratio("quorpack test against the floor", "floor", "test", 1.5, true);
  ratio("quorpack extract --no-verify to disk against the floor", "floor", "extract_noverify", 1.2, true);
  ratio("quorpack extract --no-verify against unzip (zip -9)", "unzip", "extract_noverify", 1.3, true);
  ratio("quorpack build, 2 threads against 1", "build_1", "build_2", 1.6, false);
  ratio("quorpack extract of many small files against unzip", "unzip_many", "extract_many", 2.0, true);
  if (r.Has("extract_many"))
    std::printf("  %-52s %d files, %.1f MiB, %zu folders\n", "  many small files:", w.Many.Files,
                static_cast<double>(w.Many.Bytes) / kMiB, ManyFolderCount(w));
  if (r.Has("build_2"))
    std::printf("  %-52s %6.2f\n", "  processor cores kept busy by the 2-thread build",
                r.Get("build_2", "cpu") / r.Get("build_2", "wall"));
  if (r.Has("extract_pair")) {
    const std::vector<double> wall = PairRatios(r, "extract_pair", "s"), cpu = PairRatios(r, "extract_pair", "cpu");
    std::printf("\n  %-52s %7s %7s   %s\n", "cost (time ratio, median of the pairs)", "wall", "cpu", "target");
    PrintCost("extract checked before the first write / --no-verify", Median(wall), Median(cpu), 1.25);
    std::printf("  %-52s %.3fx .. %.3fx (%zu pairs)\n", "  wall ratio of the pairs, lowest .. highest",
                *std::min_element(wall.begin(), wall.end()), *std::max_element(wall.begin(), wall.end()), wall.size());
  }
  if (r.Has("baseline_pair")) {
    const std::vector<double> wall = PairRatios(r, "baseline_pair", "s"), cpu = PairRatios(r, "baseline_pair", "cpu");
    std::printf("  many small files, this quorpack / --baseline %s\n", s.Baseline.c_str());
    PrintCost("  extract, median of the pairs", Median(wall), Median(cpu), 1.10);
    std::printf("  %-52s %.3fx .. %.3fx (%zu pairs)\n", "  wall ratio of the pairs, lowest .. highest",
                *std::min_element(wall.begin(), wall.end()), *std::max_element(wall.begin(), wall.end()), wall.size());
  }
  if (r.Has("test") && r.Has("test_small") && r.Has("extract_pair") && r.Has("extract_small")) {
    std::printf("\n  %-24s %-24s %-24s %s\n", "peak memory", "big package", "small package", "target");
    const int64_t bigMiB = w.Blocks.DataBytes >> 20, smallMiB = w.Small.Bytes >> 20;
    PrintMemory("quorpack test", r.Peak("test"), r.Peak("test_small"), bigMiB, smallMiB);
    PrintMemory("quorpack extract", r.Peak("extract_pair", "a_peak_kb"), r.Peak("extract_small"), bigMiB, smallMiB);
  }
  PrintCompression(
      [&r](const std::string& name, const std::string& key) -> std::optional<double> {
        if (!r.Has(name)) return std::nullopt;
        return r.Get(name, key);
      },
      2);
  if (!s.Stub.empty()) PrintStub(s.Stub);
}

// Takes this program's own options out of the command line; the rest is Google Benchmark's.
Settings ParseSettings(int& argc, char** argv) {
  Settings s;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::runtime_error("missing value of " + a);
      return argv[++i];
    };
    if (a == "--quorpack")
      s.Quorpack = value();
    else if (a == "--work")
      s.Work = value();
    else if (a == "--megabytes")
      s.Megabytes = std::stoll(value());
    else if (a == "--repetitions")
      s.Repetitions = std::stoi(value());
    else if (a == "--baseline")
      s.Baseline = fs::absolute(value()).string();
    else if (a == "--stub")
      s.Stub = value();
    else if (a == "--many-files")
      s.ManyFiles = std::stoi(value());
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  if (s.Quorpack.empty())
    throw std::runtime_error(
        "usage: quor_bench --quorpack PATH [--work FOLDER] "
        "[--megabytes N] [--repetitions R] [--many-files N] [--baseline QUORPACK]");
  if (s.Megabytes < 8 || s.Repetitions < 1 || s.ManyFiles < 1)
    throw std::runtime_error("--megabytes 8 or more, --repetitions and --many-files 1 or more");
  s.Quorpack = fs::absolute(s.Quorpack).string();
  return s;
}

// The machine's load average over the last minute (other work competes for the cores).
std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one;
  in >> one;
  return one.empty() ? "?" : one;
}

}  // namespace

int Run(int argc, char** argv) {
  try {
    Settings settings = ParseSettings(argc, argv);
    // The repetitions of the measures are interleaved at random, so that a change in the
    // machine's load falls on both sides of a ratio alike (a flag given later wins).
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
    Workspace workspace = Prepare(settings);
    Register(settings, workspace);
    const std::string loadBefore = LoadAverage();
    SampleReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    fs::remove_all(workspace.Output);
    PrintTable(settings, workspace, Results(reporter.Samples));
    if (Results(reporter.Samples).Has("extract_many")) PrintManySyscalls(workspace, settings.Quorpack);
    std::printf("\n  load average of the machine (%u cores): %s before, %s after\n",
                std::thread::hardware_concurrency(), loadBefore.c_str(), LoadAverage().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quor_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace bench

int main(int argc, char** argv) { return bench::Run(argc, argv); }
