// JPEG pictures decoded with libjpeg into bitmaps.
#pragma once
#include <cstddef>
#include <cstdint>

#include "ui/bitmap.h"

namespace ui {

// Decodes a JPEG file held in memory; raises with a message for a damaged picture.
TBitmap DecodeJpeg(const uint8_t* data, size_t size);
// Decodes the JPEG stored as the RCDATA resource Name of the program.
TBitmap LoadJpegResource(HINSTANCE instance, const wchar_t* name);

}  // namespace ui
