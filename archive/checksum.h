// The archive's block checksum: a table-driven 32-bit checksum over the CRC-32 table of
// the reflected polynomial EDB88320, where the 8-bit index selects a byte offset into the
// table (seen as 1024 little-endian bytes), not an entry. "abc" gives 932BC606; the
// empty block gives 0.
#pragma once
#include <cstddef>
#include <cstdint>

namespace archive {

uint32_t BlockChecksum(const uint8_t* data, size_t size);

}  // namespace archive
