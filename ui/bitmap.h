// An owned 32-bit device-independent bitmap (top-down, blue-green-red-alpha rows).
#pragma once
#include <cstdint>

#include "os/win32/holders.h"
#include "ui/types.h"

namespace ui {

class TBitmap {
 public:
  TBitmap() = default;
  // A bitmap of the given size, every pixel black and fully transparent.
  TBitmap(int width, int height);
  ~TBitmap();
  TBitmap(TBitmap&& other) noexcept;
  TBitmap& operator=(TBitmap&& other) noexcept;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  bool Empty() const { return !handle_; }
  int Width() const { return w_; }
  int Height() const { return h_; }
  uint32_t* Pixels() const { return bits_; }  // Width() * Height() values 0xAARRGGBB

  // A 32-bit bitmap resource whose alpha channel gives the shape (a glyph).
  static TBitmap FromResource(HINSTANCE instance, const wchar_t* name);
  // A grey, faded copy of a glyph for a disabled control.
  TBitmap Grayed() const;

  // Copies the opaque picture into dc at x, y, stretched to width x height.
  void Draw(HDC dc, int x, int y, int width, int height) const;
  // Blends a glyph with its alpha channel into dc at x, y, stretched to width x height.
  void DrawAlpha(HDC dc, int x, int y, int width, int height) const;

 private:
  void Release();
  os::win32::GdiObject<HBITMAP> handle_;
  uint32_t* bits_ = nullptr;
  int w_ = 0;
  int h_ = 0;
};

}  // namespace ui
