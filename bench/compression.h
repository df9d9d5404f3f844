// The writer's block compressors side by side on the same files: zlib's level 9 (what
// packages were built with before), libdeflate's levels 9 to 12 (the default is 12) and
// `quorpack build --best`'s encoder (zopfli beside libdeflate 12, the shorter stream
// kept). Every file is cut into blocks of the package's block size and each block
// compressed alone, kept raw when that is not smaller (as the writer does), on the threads
// `quorpack build` uses by default. Prints the stored size and the compression time of
// each against zlib's.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace bench {

// --best takes about fifty times zlib's time: it is measured on every kSampleEvery-th block
// of each content (counted over the files in name order), beside zlib 9 and libdeflate 12
// on the same blocks, and run once.
constexpr int kSampleEvery = 8;

// Registers compress_zlib_9 and compress_libdeflate_<level> over every block of the files
// below BigFolder, one repetition each per Repetitions; then, over the sample of BigFolder
// and of ManyFolder (many small files), compress_{sample,many}_zlib_9 and
// _libdeflate_12 (Repetitions each) and _best (once). The files are read into memory first.
void RegisterCompression(const std::string& bigFolder, const std::string& manyFolder, int32_t blockSize, int threads,
                         int repetitions);

// Figure(benchmark, key) is the median of a figure ("wall", "stored_bytes", "data_bytes"),
// or nothing when the benchmark did not run (a filter left it out).
using FigureLookup = std::function<std::optional<double>(const std::string&, const std::string&)>;
void PrintCompression(const FigureLookup& figure, int threads);

}  // namespace bench
