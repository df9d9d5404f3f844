/* Decompresses a stream of 4096 bytes into a 64-byte buffer that claims room for all of
   them. Linked with a libdeflate instrumented like the calling code, AddressSanitizer stops
   the overrun inside the decoder; an uninstrumented libdeflate writes past the buffer
   unseen, and the program ends normally. */
#include <libdeflate.h>
#include <stdlib.h>
#include <string.h>

int main(void) {
  unsigned char plain[4096];
  unsigned char packed[256];
  memset(plain, 'q', sizeof plain);
  struct libdeflate_compressor* c = libdeflate_alloc_compressor(9);
  struct libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  if (c == NULL || d == NULL) return 2;
  size_t packedSize = libdeflate_zlib_compress(c, plain, sizeof plain, packed, sizeof packed);
  if (packedSize == 0) return 2;

  unsigned char* small = malloc(64);
  size_t written = 0;
  if (small == NULL) return 2;
  libdeflate_zlib_decompress(d, packed, packedSize, small, sizeof plain, &written);
  free(small);
  libdeflate_free_decompressor(d);
  libdeflate_free_compressor(c);
  return 0;
}
