/*
 * Makes package and system text safe for a terminal by rewriting control characters as \x followed
 * by two upper-case hex digits. Printable works byte by byte on code page 1252. PrintableUtf8
 * decodes UTF-8 so that valid multi-byte characters pass intact while a broken sequence is escaped
 * byte by byte.
 */
#include "tools/quorpack/printable.h"

#include <cstdio>

#include "os/text.h"

namespace quorpack {

namespace {

void AppendEscaped(std::string& out, unsigned char c) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
  out += escaped;
}

}  // namespace

std::string Printable(const std::string& cp1252) {
  std::string out;
  out.reserve(cp1252.size());
  for (unsigned char c : cp1252) {
    if (os::IsControlCharacter(c))
      AppendEscaped(out, c);
    else
      out += static_cast<char>(c);
  }
  return out;
}

std::string PrintableUtf8(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const size_t start = i;
    const char32_t c = os::NextUtf8(utf8, i);
    // C0 (below 0x20), DEL and C1 (0x7F..0x9F) are escaped through all their bytes: U+0085, for
    // example, becomes \xC2\x85.
    if (c == os::kBrokenUtf8 || c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      for (size_t k = start; k < i; ++k) AppendEscaped(out, static_cast<unsigned char>(utf8[k]));
    } else {
      out.append(utf8, start, i - start);
    }
  }
  return out;
}

std::string CharacterName(char32_t c) {
  if (c == os::kBrokenUtf8) return Es("una secuencia que no es UTF-8");
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return Es("el carácter ") + text;
}

}  // namespace quorpack
