/* Inflates a stream of 4096 bytes into a 64-byte buffer that claims room for all of them.
   Linked with a zlib instrumented like the calling code, AddressSanitizer stops the
   overrun inside inflate; an uninstrumented zlib writes past the buffer unseen, and the
   program ends normally. */
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

int main(void) {
  unsigned char plain[4096];
  unsigned char packed[256];
  uLongf packedSize = sizeof packed;
  memset(plain, 'q', sizeof plain);
  if (compress(packed, &packedSize, plain, sizeof plain) != Z_OK) return 2;

  unsigned char* small = malloc(64);
  z_stream stream;
  memset(&stream, 0, sizeof stream);
  stream.next_in = packed;
  stream.avail_in = (uInt)packedSize;
  stream.next_out = small;
  stream.avail_out = sizeof plain;
  if (small == NULL || inflateInit(&stream) != Z_OK) return 2;
  inflate(&stream, Z_FINISH);
  inflateEnd(&stream);
  free(small);
  return 0;
}
