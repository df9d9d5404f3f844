// The cipher's initial constants (fractional hex digits of pi), generated into
// blowfish_tables.cpp by make_blowfish_tables.py.
#pragma once
#include <cstdint>

namespace archive {

extern const uint32_t kBlowfishInitialP[18];
extern const uint32_t kBlowfishInitialS0[256];
extern const uint32_t kBlowfishInitialS1[256];
extern const uint32_t kBlowfishInitialS2[256];
extern const uint32_t kBlowfishInitialS3[256];

}  // namespace archive
