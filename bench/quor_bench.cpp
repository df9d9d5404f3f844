// The benchmarks of the archive engine and quorpack, measured in one run and printed as
// ratios, never as bare times:
//  - the floor the format sets: zlib's uncompress plus the block checksum over the same
//    blocks, in memory;
//  - `quorpack test` and `quorpack extract --no-verify` (to disk) against that floor;
//  - the cost of the check before the first write: `quorpack extract` (every block's
//    checksum checked first, as the installer does) against `extract --no-verify`;
//  - extraction against unzip extracting the same files from a zip made with zip -9;
//  - `quorpack build` on two threads against one;
//  - the peak memory of test and extraction for two package sizes;
//  - with --stub, the size of the installer stub (instalar.exe of the win64 build) and of
//    its debug information kept beside it.
// The content is generated (deterministic): text, executable-like binaries and data that
// is already compressed. Every measure is the best of its repetitions.
//
//   quor_bench --quorpack PATH --work FOLDER [--megabytes N] [--repetitions R]
//              [--stub INSTALAR.EXE] [Google Benchmark flags]
#include <benchmark/benchmark.h>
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
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "archive/checksum.h"
#include "bench/child_process.h"
#include "bench/content.h"
#include "bench/package_blocks.h"

namespace fs = std::filesystem;

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

struct TSettings {
  std::string Quorpack;
  std::string Stub;  // the win64 build's instalar.exe, for its size
  std::string Work = "build/bench";
  int64_t Megabytes = 128;
  int Repetitions = 5;
};

// The packages and their sources, prepared before anything is measured.
struct TWorkspace {
  std::string Stub, BigContent, SmallContent, BigPackage, SmallPackage, Zip, Output, Log;
  TContentSummary Big, Small;
  TPackageBlocks Blocks;  // of the big package
};

// Best time and largest peak memory of every benchmark, by name.
struct TResult {
  double Seconds = 0;     // wall time
  double CpuSeconds = 0;  // processor time
  double PeakKb = 0;
};

class TRatioReporter : public benchmark::BenchmarkReporter {
 public:
  std::map<std::string, TResult> Results;

  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const std::string& name = run.run_name.function_name;
      if (run.error_occurred) {
        std::fprintf(stderr, "quor_bench: %s failed: %s\n", name.c_str(), run.error_message.c_str());
        continue;
      }
      const double iterations = static_cast<double>(run.iterations);
      double seconds = run.real_accumulated_time / iterations;
      // Processor time comes as a counter: the child's, or the floor's timed part.
      auto cpu = run.counters.find("cpu_s");
      double cpuSeconds = cpu != run.counters.end() ? cpu->second.value : 0;
      TResult& r = Results[name];
      if (r.Seconds == 0 || seconds < r.Seconds) r.Seconds = seconds;
      if (r.CpuSeconds == 0 || cpuSeconds < r.CpuSeconds) r.CpuSeconds = cpuSeconds;
      auto peak = run.counters.find("peak_kb");
      if (peak != run.counters.end()) r.PeakKb = std::max(r.PeakKb, peak->second.value);
      std::printf("  measured %s (run %lld)\n", name.c_str(), static_cast<long long>(run.repetition_index + 1));
      std::fflush(stdout);
    }
  }
};

void Check(const TChildRun& run, const std::string& what) {
  if (!run.Succeeded) throw std::runtime_error(what + " failed: " + run.Errors);
}

std::vector<std::string> BuildCommand(const TSettings& s, const TWorkspace& w, const std::string& content,
                                      const std::string& out, int threads) {
  return {s.Quorpack, "build", "--threads", std::to_string(threads), "--stub", w.Stub, "--out", out, content};
}

TWorkspace Prepare(const TSettings& s) {
  TWorkspace w;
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
  return w;
}

// A child process per iteration, timed alone (Before runs outside the time).
void ChildBenchmark(benchmark::State& state, const std::vector<std::string>& argv, const TWorkspace& w,
                    int64_t bytes, const std::function<void()>& before) {
  double peak = 0, cpu = 0;
  for (auto _ : state) {
    if (before) before();
    TChildRun run = RunChild(argv, w.Log);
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

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The floor: what checking and inflating the blocks costs alone, in memory. Each block is
// first copied into a small buffer outside the time, so that the floor reads it from the
// cache as the engine does after its read, and is never slowed by the package's size.
void Floor(benchmark::State& state, const TPackageBlocks& package) {
  std::vector<Bytef> in(static_cast<size_t>(package.BlockSize) * 2), out(static_cast<size_t>(package.BlockSize));
  double cpu = 0;
  for (auto _ : state) {
    double seconds = 0;
    for (const TStoredBlock& block : package.Blocks) {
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

void Register(const TSettings& s, const TWorkspace& w) {
  const int64_t big = w.Blocks.DataBytes;
  const int64_t small = w.Small.Bytes;
  auto clean = [&w] { fs::remove_all(w.Output); };
  auto child = [&](const char* name, std::vector<std::string> argv, int64_t bytes, std::function<void()> before) {
    benchmark::RegisterBenchmark(name, [argv, bytes, before, &w](benchmark::State& state) {
      ChildBenchmark(state, argv, w, bytes, before);
    })->UseManualTime()->Iterations(1)->Repetitions(s.Repetitions)->Unit(benchmark::kMillisecond);
  };
  benchmark::RegisterBenchmark("floor", [&w](benchmark::State& state) { Floor(state, w.Blocks); })
      ->UseManualTime()->Iterations(1)->Repetitions(s.Repetitions)->Unit(benchmark::kMillisecond);
  child("test", {s.Quorpack, "test", w.BigPackage}, big, nullptr);
  child("extract", {s.Quorpack, "extract", w.BigPackage, "-o", w.Output}, big, clean);
  child("extract_noverify", {s.Quorpack, "extract", "--no-verify", w.BigPackage, "-o", w.Output}, big, clean);
  child("unzip", {"unzip", "-q", "-o", w.Zip, "-d", w.Output}, big, clean);
  child("test_small", {s.Quorpack, "test", w.SmallPackage}, small, nullptr);
  child("extract_small", {s.Quorpack, "extract", w.SmallPackage, "-o", w.Output}, small, clean);
  const std::string built = (fs::absolute(s.Work) / "BUILT.EXE").string();
  child("build_1", BuildCommand(s, w, w.BigContent, built, 1), big, nullptr);
  child("build_2", BuildCommand(s, w, w.BigContent, built, 2), big, nullptr);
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

void PrintTable(const TSettings& s, const TWorkspace& w, const std::map<std::string, TResult>& r) {
  for (const char* name :
       {"floor", "test", "extract", "extract_noverify", "unzip", "test_small", "extract_small", "build_1", "build_2"})
    if (!r.count(name) || r.at(name).Seconds <= 0) throw std::runtime_error(std::string("no result for ") + name);
  size_t compressed = 0;
  for (const TStoredBlock& b : w.Blocks.Blocks) compressed += b.Compressed;
  std::printf("\nQuor benchmarks, measured in one run (best of %d runs each)\n", s.Repetitions);
  std::printf("  build measured: quorpack %s, %s build, GCC %s, zlib %s\n", s.Quorpack.c_str(), QUOR_BUILD_TYPE,
              __VERSION__, zlibVersion());
  std::printf("  package: %.1f MiB of data in %d files, %.1f MiB stored, %zu blocks (%zu compressed)\n",
              static_cast<double>(w.Blocks.DataBytes) / kMiB, w.Big.Files,
              static_cast<double>(w.Blocks.File.size()) / kMiB, w.Blocks.Blocks.size(), compressed);
  std::printf("  floor: zlib uncompress + block checksum over the same blocks, in memory\n\n");
  std::printf("  %-52s %7s %7s   %s\n", "measure (speed ratio)", "wall", "cpu", "target");
  auto wall = [&r](const char* a, const char* b) { return r.at(a).Seconds / r.at(b).Seconds; };
  auto cpu = [&r](const char* a, const char* b) { return r.at(a).CpuSeconds / r.at(b).CpuSeconds; };
  PrintRatio("quorpack test against the floor", wall("floor", "test"), cpu("floor", "test"), 0.9);
  PrintRatio("quorpack extract --no-verify to disk against the floor", wall("floor", "extract_noverify"),
             cpu("floor", "extract_noverify"), 0.8);
  PrintRatio("quorpack extract --no-verify against unzip (zip -9)", wall("unzip", "extract_noverify"),
             cpu("unzip", "extract_noverify"), 1.3);
  PrintRatio("quorpack build, 2 threads against 1", wall("build_1", "build_2"), 0, 1.6);
  std::printf("  %-52s %6.2f\n", "  processor cores kept busy by the 2-thread build",
              r.at("build_2").CpuSeconds / r.at("build_2").Seconds);
  std::printf("\n  %-52s %7s %7s   %s\n", "cost (time ratio)", "wall", "cpu", "target");
  PrintCost("extract checked before the first write / --no-verify", wall("extract", "extract_noverify"),
            cpu("extract", "extract_noverify"), 1.25);
  std::printf("\n  %-24s %-24s %-24s %s\n", "peak memory", "big package", "small package", "target");
  const int64_t bigMiB = w.Blocks.DataBytes >> 20, smallMiB = w.Small.Bytes >> 20;
  PrintMemory("quorpack test", r.at("test").PeakKb, r.at("test_small").PeakKb, bigMiB, smallMiB);
  PrintMemory("quorpack extract", r.at("extract").PeakKb, r.at("extract_small").PeakKb, bigMiB, smallMiB);
  if (!s.Stub.empty()) PrintStub(s.Stub);
}

// Takes this program's own options out of the command line; the rest is Google Benchmark's.
TSettings ParseSettings(int& argc, char** argv) {
  TSettings s;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::runtime_error("missing value of " + a);
      return argv[++i];
    };
    if (a == "--quorpack") s.Quorpack = value();
    else if (a == "--work") s.Work = value();
    else if (a == "--megabytes") s.Megabytes = std::stoll(value());
    else if (a == "--repetitions") s.Repetitions = std::stoi(value());
    else if (a == "--stub") s.Stub = value();
    else argv[kept++] = argv[i];
  }
  argc = kept;
  if (s.Quorpack.empty()) throw std::runtime_error("usage: quor_bench --quorpack PATH [--work FOLDER] "
                                                   "[--megabytes N] [--repetitions R]");
  if (s.Megabytes < 8 || s.Repetitions < 1) throw std::runtime_error("--megabytes 8 or more, --repetitions 1 or more");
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

int main(int argc, char** argv) {
  try {
    TSettings settings = ParseSettings(argc, argv);
    // The repetitions of the measures are interleaved at random, so that a change in the
    // machine's load falls on both sides of a ratio alike (a flag given later wins).
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
    TWorkspace workspace = Prepare(settings);
    Register(settings, workspace);
    const std::string loadBefore = LoadAverage();
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    fs::remove_all(workspace.Output);
    PrintTable(settings, workspace, reporter.Results);
    std::printf("\n  load average of the machine (%u cores): %s before, %s after\n",
                std::thread::hardware_concurrency(), loadBefore.c_str(), LoadAverage().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quor_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
