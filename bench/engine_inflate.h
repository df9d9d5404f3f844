// The floor's work done with the engine's own inflate: the block checksum plus
// archive::InflateBlock (libdeflate) over the same blocks, each read
// from the cache, so that the decoder's gain shows apart from reading and writing files.
#pragma once
#include "bench/package_blocks.h"

namespace bench {

// Registers floor_engine, Repetitions runs; Package must outlive the run.
void RegisterEngineInflate(const PackageBlocks& package, int repetitions);

}  // namespace bench
