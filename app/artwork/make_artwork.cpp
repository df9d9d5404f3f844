// Draws the installer's own artwork and writes it into the folder given as argument:
//   background.jpg  the 554 x 401 window background (JPEG, libjpeg)
//   folder.bmp      the 16 x 16 folder glyph of the folder buttons (32-bit, alpha)
//   instalar.ico    the program icon (16, 32, 48 and 64 pixels)
// Everything is drawn from geometry (signed distances, so edges are smooth): gradients, the
// "Quor" wordmark built from rings, arcs and strokes, and a rising bar-chart emblem.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

// Channels are floats nominally from 0 to 1. Nothing clamps them until a writer turns them into
// bytes.
struct Color {
  float R, G, B;
};

// Linear interpolation without clamping t: t = 0 gives a and t = 1 gives b. For example, black to
// white at t = 0.25 gives 0.25 in every channel.
Color Mix(Color a, Color b, float t) { return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t}; }

// Splits 0xRRGGBB into three channels scaled to 0..1, so a byte of 0xFF becomes 1.0 and 0x80
// becomes about 0.502.
Color Hex(uint32_t rgb) { return {(rgb >> 16 & 0xFF) / 255.0f, (rgb >> 8 & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f}; }

// A picture with straight (not premultiplied) alpha.
struct Canvas {
  // Pixels and Alpha are row-major with index y * W + x and always have the same length. A new
  // canvas is black and fully transparent.
  int W, H;
  std::vector<Color> Pixels;
  std::vector<float> Alpha;
  Canvas(int w, int h) : W(w), H(h), Pixels(static_cast<size_t>(w) * h, Color{0, 0, 0}), Alpha(Pixels.size(), 0) {}

  // Paints color over the pixel with the given coverage.
  void Blend(int x, int y, Color c, float coverage) {
    // Pixels outside the canvas and zero coverage are skipped, so shapes may extend past the
    // edges.
    if (x < 0 || y < 0 || x >= W || y >= H || coverage <= 0) return;
    size_t i = static_cast<size_t>(y) * W + x;
    float a = std::min(coverage, 1.0f);
    // This is the "over" operator for straight alpha. Coverage 0.5 on an empty pixel gives alpha
    // 0.5 and exactly colour c. Coverage 0.25 over an opaque pixel keeps alpha 1 and mixes 25% of
    // c with 75% of the old colour.
    float outAlpha = a + Alpha[i] * (1 - a);
    if (outAlpha <= 0) return;
    Color& p = Pixels[i];
    // keep is the old colour's remaining weight. Dividing the sum by outAlpha turns it back into
    // straight colour.
    float keep = Alpha[i] * (1 - a);
    p = {(c.R * a + p.R * keep) / outAlpha, (c.G * a + p.G * keep) / outAlpha, (c.B * a + p.B * keep) / outAlpha};
    Alpha[i] = outAlpha;
  }
};

using Distance = std::function<float(float x, float y)>;

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

// Every Distance is negative inside, zero on the edge and positive outside, in pixels. A circle of
// radius 3 gives -3 at its centre.
Distance Circle(float cx, float cy, float r) {
  return [=](float x, float y) { return Length(x - cx, y - cy) - r; };
}

// A band of the given width centred on the circle of radius r. Its distance is zero at r plus or
// minus width / 2.
Distance Ring(float cx, float cy, float r, float width) {
  return [=](float x, float y) { return std::fabs(Length(x - cx, y - cy) - r) - width / 2; };
}

Distance Stroke(float ax, float ay, float bx, float by, float width) {
  return [=](float x, float y) {
    float dx = bx - ax, dy = by - ay;
    // t projects the point onto the segment and is clamped to its ends, so past an end the
    // distance is measured to that end point, which gives round caps.
    float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return Length(x - ax - dx * t, y - ay - dy * t) - width / 2;
  };
}

// An arc of a ring from angle a0 to a1 (degrees, clockwise on screen, 0 pointing right),
// with round ends.
Distance Arc(float cx, float cy, float r, float width, float a0, float a1) {
  const float pi = 3.14159265f;
  float s0 = a0 * pi / 180, s1 = a1 * pi / 180;
  // The end points are computed once so the closure can measure the round caps against them.
  float e0x = cx + r * std::cos(s0), e0y = cy + r * std::sin(s0);
  float e1x = cx + r * std::cos(s1), e1y = cy + r * std::sin(s1);
  return [=](float x, float y) {
    // atan2 with screen y pointing down makes angles grow clockwise, matching the degree
    // convention.
    float angle = std::atan2(y - cy, x - cx);
    while (angle < s0) angle += 2 * pi;
    while (angle > s0 + 2 * pi) angle -= 2 * pi;
    // Points whose angle, moved into [s0, s0 + 2π], lies within the sweep are measured to the
    // ring. Other points are measured to the nearer end point. For example, with the arc 0..180
    // (the lower half), a point straight above the centre has angle 270, so it is measured to an
    // end.
    if (angle <= s1) return std::fabs(Length(x - cx, y - cy) - r) - width / 2;
    return std::min(Length(x - e0x, y - e0y), Length(x - e1x, y - e1y)) - width / 2;
  };
}

// Folds the point into one quadrant around the centre; q is how far it lies beyond the box shrunk
// by radius. For the box 0,0 to 10,10 with radius 2, the centre gives q = (-3, -3) and distance
// -5.
Distance RoundedBox(float left, float top, float right, float bottom, float radius) {
  return [=](float x, float y) {
    float cx = (left + right) / 2, cy = (top + bottom) / 2;
    float hx = (right - left) / 2 - radius, hy = (bottom - top) / 2 - radius;
    float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
  };
}

// The union is the minimum of the parts' distances. An empty list gives 1e9, so nothing is
// painted.
Distance Union(std::vector<Distance> parts) {
  return [parts = std::move(parts)](float x, float y) {
    float d = 1e9f;
    for (const Distance& part : parts) d = std::min(d, part(x, y));
    return d;
  };
}

// Fills the shape with a colour; the edge is smoothed over one pixel.
void Fill(Canvas& canvas, const Distance& shape, Color c, float opacity = 1) {
  // Each call evaluates the shape at every pixel of the canvas.
  for (int y = 0; y < canvas.H; ++y)
    for (int x = 0; x < canvas.W; ++x) {
      // Samples at the pixel centre. d = +0.5 gives no coverage, d = -0.5 full coverage, and a
      // centre exactly on the edge gives 0.5.
      float coverage = std::clamp(0.5f - shape(x + 0.5f, y + 0.5f), 0.0f, 1.0f);
      canvas.Blend(x, y, c, coverage * opacity);
    }
}

void Gradient(Canvas& canvas, float ax, float ay, Color a, float bx, float by, Color b) {
  float dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
  for (int y = 0; y < canvas.H; ++y)
    for (int x = 0; x < canvas.W; ++x) {
      // t projects the pixel corner onto a to b. On the 554 x 401 background, pixel (277, 200)
      // gives about 0.5. Blending at full coverage leaves every pixel opaque.
      float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0f, 1.0f);
      canvas.Blend(x, y, Mix(a, b, t), 1);
    }
}

void Glow(Canvas& canvas, float cx, float cy, float radius, Color c, float strength) {
  for (int y = 0; y < canvas.H; ++y)
    for (int x = 0; x < canvas.W; ++x) {
      // A Gaussian falloff: at one radius the coverage is strength / e, so 0.55 gives about 0.20.
      float d = Length(x + 0.5f - cx, y + 0.5f - cy) / radius;
      canvas.Blend(x, y, c, strength * std::exp(-d * d));
    }
}

// The wordmark "Quor" with its baseline at y and its left edge at x; h is the cap height.
Distance Wordmark(float x, float baseline, float h) {
  // All proportions follow the cap height. With h = 54 the stroke is 8.64 and the x-height 38.88.
  const float w = h * 0.16f;   // stroke width
  const float xh = h * 0.72f;  // x-height
  const float gap = h * 0.13f;
  std::vector<Distance> parts;
  // Q: a ring and a diagonal tail through its lower right.
  float qr = (h - w) / 2;
  // qr is chosen so that 2 qr + w = h, making the ring's outer edge span exactly from the baseline
  // to the cap height.
  float qcx = x + qr + w / 2, qcy = baseline - h / 2;
  parts.push_back(Ring(qcx, qcy, qr, w));
  // The tail starts inside the ring and ends past its lower right.
  parts.push_back(Stroke(qcx + qr * 0.35f, qcy + qr * 0.4f, qcx + qr * 1.05f, qcy + qr * 1.12f, w));
  // The next letter starts at the ring's outer right edge plus the gap.
  x = qcx + qr + w / 2 + gap;
  // u: two stems joined by a half ring at the bottom.
  float ur = (xh * 0.78f - w) / 2;
  // top puts the stems' round caps flush with the x-height line.
  float ul = x + w / 2, urgt = ul + 2 * ur, top = baseline - xh + w / 2;
  // The left stem stops at the arc's centre height, so it meets the arc's left end. The right stem
  // runs down to the baseline.
  parts.push_back(Stroke(ul, top, ul, baseline - ur - w / 2, w));
  parts.push_back(Arc(ul + ur, baseline - ur - w / 2, ur, w, 0, 180));
  parts.push_back(Stroke(urgt, top, urgt, baseline - w / 2, w));
  x = urgt + w / 2 + gap;
  // o: a ring of the x-height.
  float orad = (xh - w) / 2;
  parts.push_back(Ring(x + orad + w / 2, baseline - xh / 2, orad, w));
  x += 2 * orad + w + gap;
  // r: a stem with a shoulder arc.
  float rl = x + w / 2;
  float rr = xh * 0.42f;
  parts.push_back(Stroke(rl, top, rl, baseline - w / 2, w));
  // Sweeps from the stem's side up through the top (270) and 20 degrees past it. The centre sits
  // rr right of the stem and rr below top, so the arc starts on the stem.
  parts.push_back(Arc(rl + rr, top + rr, rr, w, 180, 290));
  return Union(std::move(parts));
}

// Repeats Wordmark's proportions to get the ink width, and must change with it. For h = 54 the
// width is about 170.6.
float WordmarkWidth(float h) {
  const float w = h * 0.16f, xh = h * 0.72f, gap = h * 0.13f;
  float qr = (h - w) / 2, ur = (xh * 0.78f - w) / 2, orad = (xh - w) / 2, rr = xh * 0.42f;
  // The last term is half a stem, the shoulder radius and 0.35 rr for how far the shoulder reaches
  // past its centre.
  return (2 * qr + w) + gap + (2 * ur + w) + gap + (2 * orad + w) + gap + (w / 2 + rr + rr * 0.35f);
}

// Writes only RGB, so alpha is dropped and pixels never painted come out black. False means the
// file could not be opened or closed. Errors inside the library go to its standard handler, which
// ends the process.
bool WriteJpeg(const std::string& path, const Canvas& c, int quality) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(c.W);
  info.image_height = static_cast<JDIMENSION>(c.H);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  // Sampling factors of 1 turn off chroma subsampling, so thin coloured strokes keep sharp edges.
  for (int i = 0; i < info.num_components; ++i) info.comp_info[i].h_samp_factor = info.comp_info[i].v_samp_factor = 1;
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(c.W) * 3);
  for (int y = 0; y < c.H; ++y) {
    for (int x = 0; x < c.W; ++x) {
      const Color& p = c.Pixels[static_cast<size_t>(y) * c.W + x];
      // Each channel is clamped and rounded to 0..255, so 0.5 gives 127.5, which rounds to 128.
      row[x * 3] = static_cast<JSAMPLE>(std::lround(std::clamp(p.R, 0.0f, 1.0f) * 255));
      row[x * 3 + 1] = static_cast<JSAMPLE>(std::lround(std::clamp(p.G, 0.0f, 1.0f) * 255));
      row[x * 3 + 2] = static_cast<JSAMPLE>(std::lround(std::clamp(p.B, 0.0f, 1.0f) * 255));
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // The result of fclose is reported, so a failed final flush counts as a failure.
  return std::fclose(file) == 0;
}

// Little-endian: Put32 of 54 writes 36 00 00 00.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back(v >> 8 & 0xFF);
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A 32-bit bottom-up device-independent bitmap with straight alpha, without file header;
// for an icon the height is doubled and a 1-bit mask follows.
std::vector<uint8_t> Dib(const Canvas& c, bool forIcon) {
  std::vector<uint8_t> out;
  // 40 is the size of a BITMAPINFOHEADER, the header the fields below fill in.
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(c.W));
  // For an icon the height covers both the colour rows and the mask rows.
  Put32(out, static_cast<uint32_t>(forIcon ? c.H * 2 : c.H));
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, 0);  // BI_RGB
  Put32(out, static_cast<uint32_t>(c.W * c.H * 4));
  // Resolution and palette counts are written as zero.
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  // Rows go bottom-up and each pixel is written in B, G, R, A order.
  for (int y = c.H - 1; y >= 0; --y)
    for (int x = 0; x < c.W; ++x) {
      size_t i = static_cast<size_t>(y) * c.W + x;
      const Color& p = c.Pixels[i];
      out.push_back(static_cast<uint8_t>(std::lround(std::clamp(p.B, 0.0f, 1.0f) * 255)));
      out.push_back(static_cast<uint8_t>(std::lround(std::clamp(p.G, 0.0f, 1.0f) * 255)));
      out.push_back(static_cast<uint8_t>(std::lround(std::clamp(p.R, 0.0f, 1.0f) * 255)));
      out.push_back(static_cast<uint8_t>(std::lround(std::clamp(c.Alpha[i], 0.0f, 1.0f) * 255)));
    }
  if (forIcon) {
    // Mask rows are padded to 4 bytes: widths 16 and 32 give 4 bytes, 48 and 64 give 8.
    int stride = ((c.W + 31) / 32) * 4;
    for (int y = c.H - 1; y >= 0; --y) {
      std::vector<uint8_t> mask(static_cast<size_t>(stride), 0);
      for (int x = 0; x < c.W; ++x)
        if (c.Alpha[static_cast<size_t>(y) * c.W + x] < 0.5f) mask[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      out.insert(out.end(), mask.begin(), mask.end());
    }
  }
  return out;
}

// Returns false if the file cannot be opened, if fewer bytes are written than given, or if closing
// fails.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

bool WriteBmp(const std::string& path, const Canvas& c) {
  std::vector<uint8_t> dib = Dib(c, false);
  // This is the 14-byte file header.
  std::vector<uint8_t> out = {'B', 'M'};
  // For the 16 x 16 glyph the size is 14 + 40 + 1024 = 1078.
  Put32(out, static_cast<uint32_t>(14 + dib.size()));
  Put32(out, 0);
  // The pixel data starts right after the two headers, at byte 54.
  Put32(out, 14 + 40);
  out.insert(out.end(), dib.begin(), dib.end());
  return WriteFile(path, out);
}

bool WriteIco(const std::string& path, const std::vector<Canvas>& sizes) {
  std::vector<uint8_t> out;
  // Reserved 0, then type 1 (icon), then the image count.
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(sizes.size()));
  std::vector<std::vector<uint8_t>> images;
  for (const Canvas& c : sizes) images.push_back(Dib(c, true));
  // The first image follows the directory, so with four sizes it starts at 6 + 64 = 70.
  uint32_t offset = static_cast<uint32_t>(6 + 16 * sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i) {
    // Width and height are stored as single bytes, which holds for these sizes of 64 or less.
    out.push_back(static_cast<uint8_t>(sizes[i].W));
    out.push_back(static_cast<uint8_t>(sizes[i].H));
    out.push_back(0);
    out.push_back(0);
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, static_cast<uint32_t>(images[i].size()));
    Put32(out, offset);
    // Running offset: the 16-pixel image takes 40 + 1024 + 64 = 1128 bytes, so the next one starts
    // at 1198.
    offset += static_cast<uint32_t>(images[i].size());
  }
  for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
  return WriteFile(path, out);
}

const Color kNavy = Hex(0x0B1F3A);
const Color kDeepBlue = Hex(0x123A63);
const Color kTeal = Hex(0x1B6F7A);
const Color kWhite = Hex(0xFFFFFF);
const Color kGold = Hex(0xE8B54A);
const Color kIce = Hex(0xBFE3F0);

Canvas Background() {
  Canvas c(554, 401);
  // The opaque gradient goes first, so every later blend keeps alpha 1 and the paint order decides
  // what shows.
  Gradient(c, 0, 0, kDeepBlue, 554, 401, kNavy);
  Glow(c, 110, 70, 150, kTeal, 0.55f);
  Glow(c, 470, 20, 180, kTeal, 0.25f);
  // Sweeping arcs across the picture, faint.
  for (int i = 0; i < 5; ++i) Fill(c, Arc(-120, 520, 330 + i * 34.0f, 1.6f, 270, 360), kIce, 0.10f - i * 0.015f);
  // The wordmark in the brand column, with a gold rule under it.
  const float cap = 54;
  float wordWidth = WordmarkWidth(cap);
  // Centres the wordmark in a 196-pixel column; with cap 54 the left edge is about 12.7.
  float left = (196 - wordWidth) / 2;
  // The shadow is drawn before the white letters, offset down and right.
  Fill(c, Wordmark(left + 1.5f, 95 + 2, cap), Hex(0x06111F), 0.45f);  // soft shadow
  Fill(c, Wordmark(left, 95, cap), kWhite);
  // The gold rule starts 2 pixels in and covers 62% of the wordmark's width.
  Fill(c, Stroke(left + 2, 112, left + wordWidth * 0.62f, 112, 3), kGold);
  // A rising bar chart: the product line keeps accounts.
  const float base = 326;
  const float heights[] = {34, 52, 44, 74, 96};
  for (int i = 0; i < 5; ++i) {
    // Bars are 16 wide every 26 pixels, so their centres at 44 + 26 i line up with the trend
    // points.
    float x = 36 + i * 26.0f;
    // Opacity rises from 0.16 to 0.32 across the five bars.
    Fill(c, RoundedBox(x, base - heights[i], x + 16, base, 3), kIce, 0.16f + i * 0.04f);
  }
  std::vector<Distance> trend;
  float px = 44, py = base - 46;
  const float ys[] = {base - 60, base - 78, base - 70, base - 104, base - 126};
  for (int i = 0; i < 5; ++i) {
    float nx = 44 + i * 26.0f, ny = ys[i];
    // Each point after the first is joined to the previous one.
    if (i) trend.push_back(Stroke(px, py, nx, ny, 2.2f));
    trend.push_back(Circle(nx, ny, 3.2f));
    px = nx;
    py = ny;
  }
  // Filling one union paints overlapping dots and strokes once, so the joints are not darker.
  Fill(c, Union(std::move(trend)), kGold, 0.9f);
  Fill(c, Stroke(30, base + 6, 172, base + 6, 1.2f), kIce, 0.35f);
  // The bottom band for the package name and the buttons, with a thin light rule.
  for (int y = 360; y < 401; ++y)
    for (int x = 0; x < 554; ++x) c.Blend(x, y, Hex(0x061325), 0.55f);
  // This rule marks the top edge of the dark bottom band.
  Fill(c, Stroke(0, 360, 554, 360, 1), kIce, 0.25f);
  return c;
}

// The outline shapes are filled first, then the same shapes one pixel smaller in the back colour,
// which leaves a one-pixel outline. Unpainted pixels stay transparent and keep alpha 0 in the
// bitmap.
Canvas Folder() {
  Canvas c(16, 16);
  const Color outline = Hex(0x8A5A00);
  const Color back = Hex(0xE0A526);
  const Color front = Hex(0xFFD45C);
  Fill(c, RoundedBox(1, 2.5f, 7.5f, 6, 1), outline);
  Fill(c, RoundedBox(1, 4, 15, 14, 1.2f), outline);
  Fill(c, RoundedBox(2, 3.5f, 6.5f, 6, 0.6f), back);
  Fill(c, RoundedBox(2, 5, 14, 13, 0.6f), back);
  // The front flap, lighter, leaning back.
  std::vector<Distance> flap = {RoundedBox(2, 7, 14, 13, 0.6f)};
  Fill(c, Union(std::move(flap)), front);
  // A light line along the top of the front flap.
  Fill(c, Stroke(2.5f, 7.5f, 13.5f, 7.5f, 0.8f), Hex(0xFFF1B8));
  return c;
}

// Drawn on a 32-unit grid scaled by s, so size 16 gives s = 0.5.
Canvas Icon(int size) {
  Canvas c(size, size);
  float s = size / 32.0f;
  Distance tile = RoundedBox(0.5f * s, 0.5f * s, size - 0.5f * s, size - 0.5f * s, 6 * s);
  // Gradient makes every pixel opaque, so it is painted on a separate canvas and copied through
  // the tile's coverage to keep the corners transparent.
  Canvas shade(size, size);
  Gradient(shade, 0, 0, kTeal, static_cast<float>(size), static_cast<float>(size), kNavy);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float coverage = std::clamp(0.5f - tile(x + 0.5f, y + 0.5f), 0.0f, 1.0f);
      c.Blend(x, y, shade.Pixels[static_cast<size_t>(y) * size + x], coverage);
    }
  // The width has a floor of 1.6 pixels: at 16 pixels, 2.6 × 0.5 = 1.3 is raised.
  float w = std::max(2.6f * s, 1.6f);
  float r = 9 * s;
  Fill(c, Ring(15 * s, 15 * s, r, w), kWhite);
  Fill(c, Stroke(18.5f * s, 18.5f * s, 25 * s, 25 * s, w), kGold);
  return c;
}

}  // namespace

// Exits with 2 on wrong arguments, 1 if a file cannot be written, and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_artwork <output folder>\n");
    return 2;
  }
  std::string out = std::string(argv[1]) + "/";
  // && stops at the first failure, so the files after it are not written.
  bool ok = WriteJpeg(out + "background.jpg", Background(), 92) && WriteBmp(out + "folder.bmp", Folder()) &&
            WriteIco(out + "instalar.ico", {Icon(16), Icon(32), Icon(48), Icon(64)});
  if (!ok) {
    std::fprintf(stderr, "make_artwork: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
