/*
 * Decodes JPEG data with libjpeg into a TBitmap of opaque 32-bit pixels, either from memory or
 * from a program resource. Library errors do not return normally: the handler formats the message
 * and jumps back into Decode. Decode then releases the decoder and reports failure, and DecodeJpeg
 * throws with that message.
 */
#include "ui/jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "os/errors.h"
#include "os/text.h"

namespace ui {

namespace {

struct ErrorManager {
  jpeg_error_mgr Base;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr info) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  // The text is kept in the caller's ErrorManager, where DecodeJpeg reads it after the jump.
  errors->Base.format_message(info, errors->Message);
  std::longjmp(errors->Jump, 1);
}

void IgnoreJpegMessage(j_common_ptr) {}

// Decodes into target (created here once the size is known). Plain C frames only between
// setjmp and longjmp: the function owns nothing that needs a destructor.
bool Decode(const uint8_t* data, size_t size, TBitmap& target, ErrorManager& errors) {
  jpeg_decompress_struct info;
  info.err = jpeg_std_error(&errors.Base);
  errors.Base.error_exit = &OnJpegError;
  // Warnings are dropped instead of printed.
  errors.Base.output_message = &IgnoreJpegMessage;
  // A nonzero return means the error handler jumped back here: the decoder is destroyed and the
  // call fails.
  if (setjmp(errors.Jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // Pixels come out as BGRX, four bytes each, written straight into the bitmap's 32-bit rows.
  info.out_color_space = JCS_EXT_BGRX;
  jpeg_start_decompress(&info);
  // Other component counts, and images over 8192 pixels on a side, are refused with the size as
  // the message, e.g. 9000x600.
  if (info.output_components != 4 || info.output_width > 8192 || info.output_height > 8192) {
    std::snprintf(errors.Message, sizeof errors.Message, "%ux%u", info.output_width, info.output_height);
    jpeg_destroy_decompress(&info);
    return false;
  }
  // A failed allocation still releases the decoder before the exception leaves.
  try {
    target = TBitmap(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  } catch (...) {
    jpeg_destroy_decompress(&info);
    throw;
  }
  while (info.output_scanline < info.output_height) {
    // Rows are written in place: row y starts y times the width into the pixels.
    JSAMPROW row = reinterpret_cast<JSAMPROW>(target.Pixels() + info.output_scanline * info.output_width);
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  // The fourth byte is filler: make every pixel opaque.
  uint32_t* pixels = target.Pixels();
  for (int i = 0; i < target.Width() * target.Height(); ++i) pixels[i] |= 0xFF000000u;
  return true;
}

}  // namespace

TBitmap DecodeJpeg(const uint8_t* data, size_t size) {
  TBitmap result;
  // Zero-initialised, so null or empty input throws with nothing after the prefix.
  ErrorManager errors{};
  if (!data || size == 0 || !Decode(data, size, result, errors))
    throw Exception(Es("Imagen JPEG no válida: ") + errors.Message);
  return result;
}

TBitmap LoadJpegResource(HINSTANCE instance, const wchar_t* name) {
  // A resource that is missing, cannot be loaded or cannot be locked throws before any decoding;
  // the resource's size bounds the decoder's reading.
  HRSRC found = FindResourceW(instance, name, MAKEINTRESOURCEW(10));  // RT_RCDATA
  HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) throw Exception(Es("Falta la imagen del programa"));
  return DecodeJpeg(static_cast<const uint8_t*>(data), SizeofResource(instance, found));
}

}  // namespace ui
