// The whole-package target with every block checksum of the outer archive made right
// before the engine reads the files: mutated blocks reach the decipher and inflate paths
// instead of ending at the checksum (see extract_fuzz.cpp).
#define QUOR_FUZZ_REPAIR_CHECKSUMS
#include "fuzz/extract_fuzz.cpp"
