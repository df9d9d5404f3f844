// Inflate of one compressed block: a complete zlib stream (RFC 1950) inflated in a single
// call by libdeflate. The block succeeds only when the stream's header and Adler-32 check
// out and the stream ends within Capacity bytes of output; bytes after its Adler-32 are
// ignored, as zlib's uncompress ignores them. Every stream zlib inflates gives the same
// bytes here. A few streams that zlib refuses for codes no compressor writes (more codes
// than the format uses, a codeword left unused) are decoded here all the same, and their
// Adler-32 must match what they decode to, as for any other block.
#pragma once
#include <cstddef>
#include <cstdint>

namespace archive {

// Returns false on a bad stream, on output beyond Capacity and on a stream that does not
// end; Produced then is unspecified.
bool InflateBlock(const uint8_t* source, size_t sourceSize, uint8_t* dest, size_t capacity, size_t& produced);

}  // namespace archive
