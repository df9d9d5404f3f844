// The writer's block compressors side by side on the same files: zlib's level 9 (what
// packages were built with before) and libdeflate's levels 9 to 12. Every file is cut
// into blocks of the package's block size and each block compressed alone, kept raw when
// that is not smaller (as the writer does), on the threads `quorpack build` uses by
// default. Prints the stored size and the compression time of each against zlib's.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Registers compress_zlib_9 and compress_libdeflate_<level>, one repetition each per
// Repetitions, after reading the files below Folder into memory.
void RegisterCompression(const std::string& folder, int32_t blockSize, int threads, int repetitions);

// Figure(benchmark, key) is the median of a figure ("wall", "stored_bytes"), or nothing
// when the benchmark did not run (a filter left it out).
using FigureLookup = std::function<std::optional<double>(const std::string&, const std::string&)>;
void PrintCompression(const FigureLookup& figure, int threads);
