/*
 * Checks the JPEG decoder against a picture built on the spot with libjpeg. A 16 by 8 image whose
 * halves are red and blue must decode to the same size, with opaque pixels of about the right
 * colours. Damaged, truncated or empty input must raise an Exception whose message starts with the
 * decoder's Spanish prefix.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "os/errors.h"
#include "os/text.h"
#include "ui/jpeg.h"

namespace {

// A 16 x 8 JPEG, left half red and right half blue, made with libjpeg in memory.
std::vector<uint8_t> TwoColourJpeg() {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // jpeg_mem_dest allocates the output buffer and sets its size during compression; the bytes are
  // copied out after finishing, and the buffer is then released with free.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = 16;
  info.image_height = 8;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  // The green samples stay 0 from the vector's initialization, and the same row is written for all
  // eight lines.
  std::vector<JSAMPLE> row(16 * 3);
  for (int x = 0; x < 16; ++x) {
    row[x * 3] = x < 8 ? 255 : 0;
    row[x * 3 + 2] = x < 8 ? 0 : 255;
  }
  for (int y = 0; y < 8; ++y) {
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> bytes(buffer, buffer + size);
  free(buffer);
  return bytes;
}

}  // namespace

TEST(Jpeg, DecodesIntoAnOpaqueBitmap) {
  std::vector<uint8_t> jpeg = TwoColourJpeg();
  ui::TBitmap bitmap = ui::DecodeJpeg(jpeg.data(), jpeg.size());
  ASSERT_EQ(bitmap.Width(), 16);
  ASSERT_EQ(bitmap.Height(), 8);
  // Row 4, columns 2 and 13 lie well inside each half, away from the colour edge that lossy
  // compression blurs. Pixels are 32-bit, with alpha in the top byte, red in bits 16 to 23 and
  // blue in the low byte.
  uint32_t left = bitmap.Pixels()[4 * 16 + 2];
  uint32_t right = bitmap.Pixels()[4 * 16 + 13];
  EXPECT_EQ(left >> 24, 0xFFu);
  EXPECT_GT(left >> 16 & 0xFF, 200u);  // red
  EXPECT_LT(left & 0xFF, 60u);
  EXPECT_GT(right & 0xFF, 200u);  // blue
  EXPECT_LT(right >> 16 & 0xFF, 60u);
}

TEST(Jpeg, DamagedPicturesEndInAMessage) {
  std::vector<uint8_t> jpeg = TwoColourJpeg();
  const std::vector<uint8_t> garbage(200, 0x5A);
  // The first 20 bytes of a valid picture: a real start with no image data after it.
  const std::vector<uint8_t> headerOnly(jpeg.begin(), jpeg.begin() + 20);
  for (const std::vector<uint8_t>* bytes : {&garbage, &headerOnly}) {
    try {
      ui::DecodeJpeg(bytes->data(), bytes->size());
      ADD_FAILURE() << "a damaged picture decoded";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message.rfind(Es("Imagen JPEG no válida: "), 0), 0u) << e.Message;
    }
  }
  EXPECT_THROW(ui::DecodeJpeg(nullptr, 0), Exception);
}
