// The stricter reading zlib's inflate gives a deflate stream (RFC 1951) than libdeflate's
// decoder does. libdeflate decodes some streams zlib refuses: a dynamic block with more
// than 286 length or 30 distance codes, a code-length repeat running past the last code,
// the codes 286, 287 and the distances 30, 31 of a fixed block, a distance read from an
// empty distance code, and the unused bit pattern of a code with a single one-bit
// codeword. ZlibAcceptsDeflate walks the stream's blocks and codes, without producing any
// output, and finds those. What both decoders check (block types, stored lengths, the
// distance back, the output's room, the Adler-32, the end of the input) is left to
// libdeflate, which has decoded the stream already when this runs.
#pragma once
#include <cstddef>
#include <cstdint>

namespace archive {

// Data..Data+Size is the deflate stream of a zlib stream, without its 2-byte header and
// its Adler-32. False when zlib's inflate refuses one of the above in it, or when the
// stream does not end within Size bytes.
bool ZlibAcceptsDeflate(const uint8_t* data, size_t size);

}  // namespace archive
