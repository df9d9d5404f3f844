// The archive's block checksum: a table-driven 32-bit checksum over the CRC-32 table of
// the reflected polynomial EDB88320, where the 8-bit index selects a byte offset into the
// table (seen as 1024 little-endian bytes), not an entry. "abc" gives 932BC606; the
// empty block gives 0.
#pragma once
#include <cstddef>
#include <cstdint>

namespace archive {

uint32_t BlockChecksum(const uint8_t* data, size_t size);

// The checksums of Count blocks, each the same as BlockChecksum's, kChecksumLanes at a
// time. One checksum is a chain of dependent table lookups; the chains of different blocks
// are independent, so the processor runs them side by side: eight chains run at about six
// times one chain's speed on x86-64.
constexpr size_t kChecksumLanes = 8;
void BlockChecksums(const uint8_t* const* data, const size_t* sizes, size_t count, uint32_t* checks);

}  // namespace archive
