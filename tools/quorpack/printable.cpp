#include "tools/quorpack/printable.h"

#include <cstdio>

#include "os/text.h"

std::string Printable(const std::string& cp1252) {
  std::string out;
  out.reserve(cp1252.size());
  for (unsigned char c : cp1252) {
    if (!os::IsControlCharacter(c)) {
      out += static_cast<char>(c);
      continue;
    }
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
    out += escaped;
  }
  return out;
}
