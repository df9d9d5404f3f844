/*
 * Reads the blocks of one or two folders into memory and registers one manually timed benchmark
 * per compressor and block set. Each run compresses every block of its set on a pool of threads
 * and records the summed stored size as a counter. The block sets are held by shared_ptr inside
 * the registered lambdas, so they outlive this function. PrintCompression later reads the median
 * figures back through the lookup and prints each compressor against zlib 9 on the same set.
 */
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
#include <utility>
#include <vector>

#include "archive/block_encoder.h"
#include "archive/format.h"

namespace fs = std::filesystem;

namespace bench {

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
// The value -1 cannot collide with zlib's 0 or libdeflate's 9 to 12. Because it is negative, the
// constructor's level_ > 0 tests never allocate a libdeflate compressor for it.
constexpr int kBest = -1;  // the "level" of quorpack build --best's encoder

// Blocks holds copies of the data. Bytes is their summed raw size, which is the base for
// throughput and for the "data_bytes" counter.
struct BlockSet {
  std::vector<std::vector<uint8_t>> Blocks;
  int64_t Bytes = 0;
};

// Every Every-th block of the files below Folder, counted over the files in name order.
BlockSet LoadBlocks(const std::string& folder, int32_t blockSize, int every) {
  BlockSet blocks;
  // Sorting the paths makes the sample independent of directory order. The index runs across file
  // boundaries: with every = 8 and files of 3 and 10 blocks, block 0 of the first file and block 5
  // of the second are taken.
  std::vector<fs::path> paths;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  size_t index = 0;
  for (const fs::path& path : paths) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (size_t at = 0; at < file.size(); at += static_cast<size_t>(blockSize)) {
      if (index++ % static_cast<size_t>(every) != 0) continue;
      // Only a file's last block can be shorter than blockSize. An empty file gives no blocks.
      const size_t size = std::min(file.size() - at, static_cast<size_t>(blockSize));
      blocks.Blocks.emplace_back(file.begin() + static_cast<ptrdiff_t>(at),
                                 file.begin() + static_cast<ptrdiff_t>(at + size));
      blocks.Bytes += static_cast<int64_t>(size);
    }
  }
  return blocks;
}

// One thread's compressor: Level 0 is zlib's level 9, 9..12 libdeflate's own, kBest the
// writer's own encoder as quorpack build --best runs it.
class Compressor {
 public:
  // out_ is sized by zlib's bound for a full block plus slack and serves both zlib and libdeflate.
  // libdeflate returns 0 when its output does not fit, which Stored treats as raw.
  Compressor(int level, int32_t blockSize) : level_(level), out_(compressBound(static_cast<uLong>(blockSize)) + 64) {
    if (level_ == kBest)
      encoder_ = std::make_unique<archive::BlockEncoder>(blockSize, archive::BlockCompression{12, true}, "");
    if (level_ > 0) deflate_ = libdeflate_alloc_compressor(level_);
    if (level_ > 0 && deflate_ == nullptr) throw std::runtime_error("libdeflate_alloc_compressor");
  }
  ~Compressor() {
    if (deflate_ != nullptr) libdeflate_free_compressor(deflate_);
  }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;

  // The stored size of a block: compressed, or raw when compression does not pay.
  size_t Stored(const uint8_t* data, size_t size) {
    if (encoder_) {
      encoder_->Encode(data, size, block_);
      // The encoder's output includes its block header, so kBlockHeaderSize is taken off to
      // compare with the bare streams of the other levels.
      return block_.size() - archive::kBlockHeaderSize;
    }
    size_t packed = 0;
    if (level_ == 0) {
      uLongf n = static_cast<uLongf>(out_.size());
      // When compress2 fails, packed stays 0 and the block counts as raw.
      if (compress2(out_.data(), &n, data, static_cast<uLong>(size), 9) == Z_OK) packed = n;
    } else {
      packed = libdeflate_zlib_compress(deflate_, data, size, out_.data(), out_.size());
    }
    // A 65536-byte block that compresses to 70000 bytes, or fails, counts 65536.
    return packed != 0 && packed < size ? packed : size;
  }

 private:
  int level_;
  libdeflate_compressor* deflate_ = nullptr;
  std::unique_ptr<archive::BlockEncoder> encoder_;
  std::vector<uint8_t> out_, block_;
};

// Compresses every block on Threads threads (each takes the next block not yet taken).
void Compress(benchmark::State& state, const BlockSet& blocks, int level, int32_t blockSize, int threads) {
  // This keeps the last iteration's total; with Iterations(1) that is the only run.
  int64_t stored = 0;
  for (auto _ : state) {
    // The counters are fresh each iteration, and fetch_add hands each block to exactly one thread.
    // The calling thread works too, so threads = 1 starts no extra thread.
    std::atomic<size_t> next{0};
    std::atomic<int64_t> total{0};
    const auto start = std::chrono::steady_clock::now();
    auto work = [&] {
      // Each thread builds its own compressor inside the timed span, so allocation cost is
      // included in the time.
      Compressor compressor(level, blockSize);
      int64_t mine = 0;
      for (size_t i; (i = next.fetch_add(1)) < blocks.Blocks.size();)
        mine += static_cast<int64_t>(compressor.Stored(blocks.Blocks[i].data(), blocks.Blocks[i].size()));
      total += mine;
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    // The manual time covers only the compression and the thread startup; loading the blocks is
    // excluded.
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    stored = total;
  }
  state.SetBytesProcessed(blocks.Bytes * static_cast<int64_t>(state.iterations()));
  state.counters["stored_bytes"] = static_cast<double>(stored);
  state.counters["data_bytes"] = static_cast<double>(blocks.Bytes);
}

// Set: "" (every block of the big content), "sample_" or "many_" (the samples).
std::string Name(const std::string& set, int level) {
  // For example, set "many_" with kBest gives "compress_many_best", and set "" with level 10 gives
  // "compress_libdeflate_10".
  return "compress_" + set + (level == 0 ? "zlib_9" : level == kBest ? "best" : "libdeflate_" + std::to_string(level));
}

void Register(const std::shared_ptr<BlockSet>& blocks, const std::string& set, int level, int32_t blockSize,
              int threads, int repetitions) {
  benchmark::RegisterBenchmark(Name(set, level).c_str(),
                               [blocks, level, blockSize, threads](benchmark::State& state) {
                                 Compress(state, *blocks, level, blockSize, threads);
                               })
      ->UseManualTime()
      ->Iterations(1)
      ->Repetitions(repetitions)
      ->Unit(benchmark::kMillisecond);
}

// One line: Level's stored size and time against zlib 9's on the same set, and against
// the smaller-packages target when Target.
void PrintLine(const FigureLookup& figure, const std::string& set, int level, const char* what, bool target) {
  const auto zlibSize = figure(Name(set, 0), "stored_bytes"), zlibTime = figure(Name(set, 0), "wall");
  const auto size = figure(Name(set, level), "stored_bytes"), time = figure(Name(set, level), "wall");
  // If any of the four figures is missing, for example because a filter skipped a benchmark, the
  // line is left out.
  if (!zlibSize || !zlibTime || !size || !time) return;
  // A ratio below 1 means smaller than zlib 9: 970 stored bytes against 1000 gives 0.9700, which
  // meets the 0.97 target.
  const double ratio = *size / *zlibSize;
  std::printf("  %-52s %7.4fx %7.2fx", what, ratio, *time / *zlibTime);
  if (target) std::printf("   <= 0.97x  %s", ratio <= 0.97 ? "met" : "MISSED");
  std::printf("\n");
}

}  // namespace

void RegisterCompression(const std::string& bigFolder, const std::string& manyFolder, int32_t blockSize, int threads,
                         int repetitions) {
  // The big folder is read once here at every = 1 and again below for its sample.
  auto all = std::make_shared<BlockSet>(LoadBlocks(bigFolder, blockSize, 1));
  for (int level : {0, 9, 10, 11, 12}) Register(all, "", level, blockSize, threads, repetitions);
  const std::pair<const char*, const std::string*> samples[] = {{"sample_", &bigFolder}, {"many_", &manyFolder}};
  for (const auto& [set, folder] : samples) {
    auto sample = std::make_shared<BlockSet>(LoadBlocks(*folder, blockSize, kSampleEvery));
    Register(sample, set, 0, blockSize, threads, repetitions);
    Register(sample, set, 12, blockSize, threads, repetitions);
    // --best gets one repetition whatever Repetitions says.
    Register(sample, set, kBest, blockSize, threads, 1);
  }
}

void PrintCompression(const FigureLookup& figure, int threads) {
  const auto zlibSize = figure(Name("", 0), "stored_bytes");
  const auto sampled = figure(Name("sample_", 0), "data_bytes"), many = figure(Name("many_", 0), "data_bytes");
  // Nothing is printed when no reference case ran; each later line still checks its own figures.
  if (!zlibSize && !sampled && !many) return;
  std::printf("\n  %-52s %8s %8s   %s\n", "block compressor against zlib level 9", "size", "time", "target");
  if (zlibSize)
    std::printf("  %-52s %6.1f MiB, compressed on %d threads\n", "  zlib level 9 (stored bytes, the reference)",
                *zlibSize / kMiB, threads);
  for (int level : {9, 10, 11, 12}) {
    char what[64];
    std::snprintf(what, sizeof what, "libdeflate level %d / zlib level 9", level);
    PrintLine(figure, "", level, what, level == 12);
  }
  // --best runs once; zlib 9 and libdeflate 12 on the same blocks as often as the rest.
  const std::pair<const char*, std::optional<double>> sets[] = {{"sample_", sampled}, {"many_", many}};
  for (const auto& [set, bytes] : sets) {
    if (!bytes) continue;
    std::printf("  %s, every %dth block (%.1f MiB), --best run once:\n",
                set == std::string("many_") ? "many small files" : "the same content", kSampleEvery, *bytes / kMiB);
    PrintLine(figure, set, 12, "  libdeflate level 12 / zlib level 9", true);
    PrintLine(figure, set, kBest, "  --best (zopfli or libdeflate 12) / zlib level 9", true);
  }
}

}  // namespace bench
