/*
 * Owns a 32-bit top-down DIB section whose pixels are reached directly through bits_. Its alpha is
 * premultiplied so the bitmap can go straight to alpha blending. A bitmap comes either blank from
 * the size constructor or converted from a resource by FromResource. Grayed derives a disabled
 * copy, and Draw and DrawAlpha select the bitmap into a memory DC to copy or blend it.
 */
#include "ui/bitmap.h"

#include <algorithm>
#include <utility>

#include "os/errors.h"
#include "os/text.h"

namespace ui {

namespace {

// Pictures the program makes or loads are small; a larger size is a damaged picture.
constexpr int kMaxSide = 8192;

}  // namespace

TBitmap::TBitmap(int width, int height) {
  // The limit also keeps width * height, which later code uses as a pixel count, within an int:
  // 8192 * 8192 is about 67 million.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
    throw Exception(Es("Tamaño de imagen no válido"));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // The system allocates the pixel memory and returns its address in bits; a null handle or a null
  // pointer both count as failure.
  handle_.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!handle_ || !bits) throw Exception(Es("No hay memoria suficiente para la imagen"));
  bits_ = static_cast<uint32_t*>(bits);
  w_ = width;
  h_ = height;
}

TBitmap::~TBitmap() { Release(); }

// The members start empty, so the Release in the move assignment has nothing to free.
TBitmap::TBitmap(TBitmap&& other) noexcept { *this = std::move(other); }

TBitmap& TBitmap::operator=(TBitmap&& other) noexcept {
  if (this != &other) {
    Release();
    handle_ = std::move(other.handle_);
    bits_ = std::exchange(other.bits_, nullptr);
    w_ = std::exchange(other.w_, 0);
    h_ = std::exchange(other.h_, 0);
  }
  return *this;
}

void TBitmap::Release() {
  handle_.Reset();
  bits_ = nullptr;
  w_ = h_ = 0;
}

TBitmap TBitmap::FromResource(HINSTANCE instance, const wchar_t* name) {
  os::win32::GdiObject<HBITMAP> loaded(
      static_cast<HBITMAP>(LoadImageW(instance, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  if (!loaded) throw Exception(Es("Falta la imagen del programa"));
  DIBSECTION section{};
  // Only a DIB section with 32 bits per pixel and readable bits can be converted pixel by pixel.
  bool ok = GetObjectW(loaded.Get(), sizeof(section), &section) == sizeof(section) && section.dsBm.bmBitsPixel == 32 &&
            section.dsBm.bmBits;
  if (!ok) throw Exception(Es("Imagen del programa no válida"));
  const int width = section.dsBm.bmWidth;
  const int height = section.dsBm.bmHeight;
  TBitmap result(width, height);
  // Resource bitmaps are stored bottom-up; alpha is straight and is premultiplied here.
  const auto* source = static_cast<const uint32_t*>(section.dsBm.bmBits);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Row y of the result reads row height-1-y of the source, which turns the picture top-down.
      uint32_t p = source[(height - 1 - y) * width + x];
      uint32_t a = p >> 24;
      // Each colour channel is scaled by alpha with rounding: a channel of 200 at alpha 128
      // becomes (200*128+127)/255 = 100.
      auto channel = [&](int shift) { return ((p >> shift & 0xFF) * a + 127) / 255 << shift; };
      result.bits_[y * width + x] = a << 24 | channel(16) | channel(8) | channel(0);
    }
  return result;
}

TBitmap TBitmap::Grayed() const {
  TBitmap copy(w_, h_);
  for (int i = 0; i < w_ * h_; ++i) {
    uint32_t p = bits_[i];
    uint32_t a = p >> 24;
    // Fully transparent pixels stay zero, as the new bitmap starts, which also avoids the division
    // by alpha.
    if (a == 0) continue;
    // The weighted sum is of premultiplied channels, so multiplying by 255/a recovers the straight
    // brightness; an opaque pixel of 200,200,200 gives a luma of 200.
    uint32_t luma = ((p >> 16 & 0xFF) * 30 + (p >> 8 & 0xFF) * 59 + (p & 0xFF) * 11) / 100 * 255 / a;
    uint32_t grey = 96 + std::min<uint32_t>(luma, 255) / 2;  // lighter, and without colour
    uint32_t alpha = a * 3 / 5;                              // and faded
    // Continuing that example, grey is 96+100 = 196, alpha is 255*3/5 = 153, and the stored
    // premultiplied value is 196*153/255 = 117.
    uint32_t value = grey * alpha / 255;
    copy.bits_[i] = alpha << 24 | value << 16 | value << 8 | value;
  }
  return copy;
}

void TBitmap::Draw(HDC dc, int x, int y, int width, int height) const {
  if (!handle_) return;
  os::win32::MemoryDC source(dc);
  os::win32::SelectedObject picture(source.Get(), handle_.Get());
  // At the bitmap's own size this is a plain copy. Any other size is stretched in halftone mode,
  // and the previous stretch mode is restored afterwards.
  if (width == w_ && height == h_) {
    BitBlt(dc, x, y, w_, h_, source.Get(), 0, 0, SRCCOPY);
  } else {
    int oldMode = SetStretchBltMode(dc, HALFTONE);
    StretchBlt(dc, x, y, width, height, source.Get(), 0, 0, w_, h_, SRCCOPY);
    SetStretchBltMode(dc, oldMode);
  }
}

void TBitmap::DrawAlpha(HDC dc, int x, int y, int width, int height) const {
  if (!handle_) return;
  os::win32::MemoryDC source(dc);
  os::win32::SelectedObject picture(source.Get(), handle_.Get());
  // AC_SRC_ALPHA blends with the per-pixel alpha, which expects premultiplied colours like those
  // FromResource and Grayed store.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  GdiAlphaBlend(dc, x, y, width, height, source.Get(), 0, 0, w_, h_, blend);
}

}  // namespace ui
