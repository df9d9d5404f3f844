// Inflate of one compressed block: a complete zlib stream (RFC 1950) inflated in a single
// call with the semantics of zlib's uncompress. The block succeeds only when the stream
// ends within Capacity bytes of output; bytes after its Adler-32 are ignored, as zlib
// ignores them. libdeflate decodes, and deflate_rules.h refuses what zlib would refuse
// beyond libdeflate's own checks, so the same streams are accepted with the same bytes.
#pragma once
#include <cstddef>
#include <cstdint>

namespace archive {

// Returns false on any zlib error, on output beyond Capacity and on a stream that does
// not end; Produced then is unspecified.
bool InflateBlock(const uint8_t* source, size_t sourceSize, uint8_t* dest, size_t capacity, size_t& produced);

// InflateBlock in two halves that may run on different threads: libdeflate's decode, and
// zlib's rules over the stored block (deflate_rules.h; they need no output). InflateBlock is
// true exactly when both are. Where the decode succeeds, the rules meet the end of the
// stream where it did, so the bytes after it do not change their verdict.
bool DecodeZlibBlock(const uint8_t* source, size_t sourceSize, uint8_t* dest, size_t capacity, size_t& produced);
bool ZlibAcceptsBlock(const uint8_t* source, size_t sourceSize);

}  // namespace archive
