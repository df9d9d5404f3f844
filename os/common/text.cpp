/*
 * Converts text between UTF-8, UTF-16 and code page 1252, and upper-cases 1252 bytes. A 32-entry
 * table drives both directions: CodePoint maps a byte up and ByteOf searches the table back, while
 * every other 1252 byte equals its own code point. Characters that have no byte become '?'. UTF-8
 * is read one character at a time through NextUtf8, which reports malformed input as kBrokenUtf8.
 */
#include "os/text.h"

#include <cstdint>

namespace os {

namespace {

// Code points of bytes 0x80..0x9F in code page 1252 (0 = undefined, mapped to itself).
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes outside 0x80..0x9F equal their code points.
char16_t CodePoint(unsigned char c) { return (c >= 0x80 && c < 0xA0) ? kHigh[c - 0x80] : c; }

char ByteOf(char32_t cp) {
  // Code points 0x80..0x9F are not taken directly, because those bytes stand for the table's
  // characters. They are reached only by the linear search below.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == cp) return static_cast<char>(0x80 + i);
  return '?';
}

// The sequence length depends on the range; U+00E9 gives 0xC0|3 and 0x80|0x29, that is C3 A9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    // The callers here never pass a value above 0x10FFFF.
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

char32_t NextUtf8(const std::string& utf8, size_t& pos) {
  // Requires pos < utf8.size().
  const unsigned char c = utf8[pos];
  char32_t cp;
  size_t len;
  if (c < 0x80) {
    cp = c;
    len = 1;
  } else if ((c & 0xE0) == 0xC0) {
    cp = c & 0x1F;
    len = 2;
  } else if ((c & 0xF0) == 0xE0) {
    cp = c & 0x0F;
    len = 3;
  } else if ((c & 0xF8) == 0xF0) {
    cp = c & 0x07;
    len = 4;
  } else {
    ++pos;
    return kBrokenUtf8;
  }
  // A truncated or broken sequence costs one byte; what follows is read again.
  bool ok = pos + len <= utf8.size();
  // Each continuation byte must be 10xxxxxx and adds 6 bits.
  for (size_t k = 1; ok && k < len; ++k) {
    const unsigned char cc = utf8[pos + k];
    if ((cc & 0xC0) != 0x80)
      ok = false;
    else
      cp = (cp << 6) | (cc & 0x3F);
  }
  if (!ok) {
    ++pos;
    return kBrokenUtf8;
  }
  pos += len;
  // An overlong form is no character: C0 AE must not turn into '.'.
  static constexpr char32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
  // Position has already moved past the whole sequence. F4 90 80 80 decodes to 0x110000 and is
  // rejected, as are surrogates.
  if (cp < kShortest[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kBrokenUtf8;
  return cp;
}

std::string Cp1252FromUtf8(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const char32_t cp = NextUtf8(utf8, i);
    out += cp == kBrokenUtf8 ? '?' : ByteOf(cp);
  }
  return out;
}

char32_t FirstCharacterOutsideCp1252(const std::string& utf8) {
  for (size_t i = 0; i < utf8.size();) {
    const char32_t cp = NextUtf8(utf8, i);
    // A character that becomes '?' counts, unless it is '?' itself. 0 means every character fits,
    // and NUL maps to itself, so it is never reported.
    if (cp == kBrokenUtf8 || (ByteOf(cp) == '?' && cp != '?')) return cp;
  }
  return 0;
}

std::string Utf8FromUtf16(const std::u16string& utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = utf16[i];
    // A high surrogate forms a pair only when a low surrogate follows it: D83D DE00 gives 0x10000
    // + (0x3D<<10) + 0x200 = 0x1F600.
    const bool pair =
        cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF;
    if (pair)
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[++i] - 0xDC00);
    else if (cp >= 0xD800 && cp <= 0xDFFF)
      cp = 0xFFFD;  // a lone surrogate
    AppendUtf8(out, cp);
  }
  return out;
}

std::string Utf8FromCp1252(const std::string& cp1252) {
  std::string out;
  // The extra quarter leaves room for multi-byte sequences.
  out.reserve(cp1252.size() + cp1252.size() / 4);
  for (size_t i = 0; i < cp1252.size();) {
    // Code page 1252 and UTF-8 share the ASCII bytes: runs of them go in whole.
    size_t ascii = i;
    while (ascii < cp1252.size() && static_cast<unsigned char>(cp1252[ascii]) < 0x80) ++ascii;
    out.append(cp1252, i, ascii - i);
    // The input ended within an ASCII run.
    if (ascii == cp1252.size()) break;
    AppendUtf8(out, CodePoint(static_cast<unsigned char>(cp1252[ascii])));
    i = ascii + 1;
  }
  return out;
}

bool IsControlCharacter(unsigned char cp1252) {
  const char16_t cp = CodePoint(cp1252);
  // Covers the C0 controls, DEL and the whole 0x80..0x9F range, including the undefined bytes that
  // map to themselves.
  return cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
}

std::u16string Utf16FromCp1252(const std::string& cp1252) {
  std::u16string out;
  out.reserve(cp1252.size());
  // Every 1252 character lies in the BMP, so each byte becomes one unit.
  for (unsigned char c : cp1252) out += CodePoint(c);
  return out;
}

std::string Cp1252FromUtf16(const std::u16string& utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    char16_t u = utf16[i];
    // A high surrogate followed by any unit turns both into a single '?'. A high surrogate at the
    // very end reaches ByteOf, which also gives '?'.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size()) {
      out += '?';
      ++i;
      continue;
    }
    out += ByteOf(u);
  }
  return out;
}

std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Every byte not listed below is left unchanged.
std::string UpperLocale(std::string s) {
  for (char& ch : s) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z')
      c = c - 'a' + 'A';
    else if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
      c -= 0x20;  // à..þ except ÷
    else if (c == 0x9A || c == 0x9C || c == 0x9E)
      c -= 0x10;  // š œ ž
    else if (c == 0xFF)
      c = 0x9F;  // ÿ
    ch = static_cast<char>(c);
  }
  return s;
}

}  // namespace os
