#include "bench/compression.h"

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct BlockSet {
  std::vector<std::vector<uint8_t>> Files;
  struct BlockView {
    const uint8_t* Data;
    size_t Size;
  };
  std::vector<BlockView> Blocks;
  int64_t Bytes = 0;
};

BlockSet LoadBlocks(const std::string& folder, int32_t blockSize) {
  BlockSet blocks;
  std::vector<fs::path> paths;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  for (const fs::path& path : paths) {
    std::ifstream in(path, std::ios::binary);
    blocks.Files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  for (const auto& file : blocks.Files) {
    for (size_t at = 0; at < file.size(); at += static_cast<size_t>(blockSize))
      blocks.Blocks.push_back({file.data() + at, std::min(file.size() - at, static_cast<size_t>(blockSize))});
    blocks.Bytes += static_cast<int64_t>(file.size());
  }
  return blocks;
}

// One thread's compressor: Level 0 is zlib's level 9, 9..12 libdeflate's own.
class Compressor {
 public:
  Compressor(int level, int32_t blockSize) : level_(level), out_(compressBound(static_cast<uLong>(blockSize)) + 64) {
    if (level_ != 0) deflate_ = libdeflate_alloc_compressor(level_);
    if (level_ != 0 && deflate_ == nullptr) throw std::runtime_error("libdeflate_alloc_compressor");
  }
  ~Compressor() {
    if (deflate_ != nullptr) libdeflate_free_compressor(deflate_);
  }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;

  // The stored size of a block: compressed, or raw when compression does not pay.
  size_t Stored(const uint8_t* data, size_t size) {
    size_t packed = 0;
    if (level_ == 0) {
      uLongf n = static_cast<uLongf>(out_.size());
      if (compress2(out_.data(), &n, data, static_cast<uLong>(size), 9) == Z_OK) packed = n;
    } else {
      packed = libdeflate_zlib_compress(deflate_, data, size, out_.data(), out_.size());
    }
    return packed != 0 && packed < size ? packed : size;
  }

 private:
  int level_;
  libdeflate_compressor* deflate_ = nullptr;
  std::vector<uint8_t> out_;
};

// Compresses every block on Threads threads (each takes the next block not yet taken).
void Compress(benchmark::State& state, const BlockSet& blocks, int level, int32_t blockSize, int threads) {
  int64_t stored = 0;
  for (auto _ : state) {
    std::atomic<size_t> next{0};
    std::atomic<int64_t> total{0};
    const auto start = std::chrono::steady_clock::now();
    auto work = [&] {
      Compressor compressor(level, blockSize);
      int64_t mine = 0;
      for (size_t i; (i = next.fetch_add(1)) < blocks.Blocks.size();)
        mine += static_cast<int64_t>(compressor.Stored(blocks.Blocks[i].Data, blocks.Blocks[i].Size));
      total += mine;
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    stored = total;
  }
  state.SetBytesProcessed(blocks.Bytes * static_cast<int64_t>(state.iterations()));
  state.counters["stored_bytes"] = static_cast<double>(stored);
}

std::string Name(int level) { return level == 0 ? "compress_zlib_9" : "compress_libdeflate_" + std::to_string(level); }

}  // namespace

void RegisterCompression(const std::string& folder, int32_t blockSize, int threads, int repetitions) {
  auto blocks = std::make_shared<BlockSet>(LoadBlocks(folder, blockSize));
  for (int level : {0, 9, 10, 11, 12}) {
    benchmark::RegisterBenchmark(Name(level).c_str(),
                                 [blocks, level, blockSize, threads](benchmark::State& state) {
                                   Compress(state, *blocks, level, blockSize, threads);
                                 })
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->Unit(benchmark::kMillisecond);
  }
}

void PrintCompression(const FigureLookup& figure, int threads) {
  const auto zlibSize = figure(Name(0), "stored_bytes"), zlibTime = figure(Name(0), "wall");
  if (!zlibSize || !zlibTime) return;
  std::printf("\n  %-52s %7s %7s   %s\n", "block compressor against zlib level 9", "size", "time", "");
  std::printf("  %-52s %6.1f MiB, compressed on %d threads\n", "  zlib level 9 (stored bytes, the reference)",
              *zlibSize / (1024.0 * 1024.0), threads);
  for (int level : {9, 10, 11, 12}) {
    const auto size = figure(Name(level), "stored_bytes"), time = figure(Name(level), "wall");
    if (!size || !time) continue;
    char what[64];
    std::snprintf(what, sizeof what, "libdeflate level %d / zlib level 9", level);
    std::printf("  %-52s %6.3fx %6.3fx\n", what, *size / *zlibSize, *time / *zlibTime);
  }
}
