/*
 * Registers floor_engine, which times the block checksum and, for compressed blocks,
 * archive::InflateBlock over every stored block of a package. Each block is first copied into a
 * reused buffer outside the timed span, and only the summed checked spans become the iteration's
 * manual time. A checksum mismatch or a failed inflate ends the run with an error.
 */
#include "bench/engine_inflate.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "archive/checksum.h"
#include "archive/inflate.h"

namespace bench {

namespace {

void EngineFloor(benchmark::State& state, const PackageBlocks& package) {
  // Both buffers are allocated once and reused for every block, so allocation never falls inside
  // the timed span.
  std::vector<uint8_t> in(static_cast<size_t>(package.BlockSize) * 2), out(static_cast<size_t>(package.BlockSize));
  for (auto _ : state) {
    double seconds = 0;
    for (const StoredBlock& block : package.Blocks) {
      std::memcpy(in.data(), block.Data, block.Size);
      const auto start = std::chrono::steady_clock::now();
      if (archive::BlockChecksum(in.data(), block.Size) != block.Check) {
        state.SkipWithError("checksum");
        return;
      }
      size_t produced = 0;
      if (block.Compressed && !archive::InflateBlock(in.data(), block.Size, out.data(), out.size(), produced)) {
        state.SkipWithError("inflate");
        return;
      }
      benchmark::DoNotOptimize(out.data());
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetIterationTime(seconds);
  }
  // Counts the inflated bytes (DataBytes), not the stored ones, so throughput compares with the
  // other measures of the same data.
  state.SetBytesProcessed(package.DataBytes * static_cast<int64_t>(state.iterations()));
}

}  // namespace

void RegisterEngineInflate(const PackageBlocks& package, int repetitions) {
  // The lambda captures Package by reference, so it must stay alive until the benchmarks have run.
  benchmark::RegisterBenchmark("floor_engine", [&package](benchmark::State& state) { EngineFloor(state, package); })
      ->UseManualTime()
      ->Iterations(1)
      ->Repetitions(repetitions)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace bench
