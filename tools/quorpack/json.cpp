/*
 * Builds JSON text in one string through chained calls. Each value writer first calls Separate,
 * which adds a comma only when the previous call left needComma_ set, and each finished value sets
 * the flag again. Key writes its name as a string and then clears the flag, so the value after the
 * colon gets no comma. Begin calls also leave the flag clear, so the first member or element has
 * no comma before it. Callers nest Begin/End pairs and alternate Key and value themselves.
 */
#include "tools/quorpack/json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "os/text.h"

namespace quorpack {

void JsonWriter::Separate() {
  if (needComma_) out_ += ',';
  needComma_ = false;
}

JsonWriter& JsonWriter::BeginObject() {
  Separate();
  out_ += '{';
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  out_ += '}';
  needComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  Separate();
  out_ += '[';
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  out_ += ']';
  needComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::Key(const std::string& name) {
  String(name);
  out_ += ':';
  needComma_ = false;
  return *this;
}

JsonWriter& JsonWriter::String(const std::string& cp1252) {
  Separate();
  out_ += '"';
  // Bytes are walked as unsigned char so that 0x80..0xFF compare and print as 128..255 rather than
  // as negative values.
  for (unsigned char c : cp1252) {
    switch (c) {
      case '"': out_ += "\\\""; break;
      case '\\': out_ += "\\\\"; break;
      case '\n': out_ += "\\n"; break;
      case '\r': out_ += "\\r"; break;
      case '\t': out_ += "\\t"; break;
      default:
        if (os::IsControlCharacter(c)) {  // its code point is its byte (C0, DEL and C1 alike)
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out_ += escaped;
        } else {
          // Each remaining byte is converted on its own: for example 0xE9 (é in code page 1252)
          // becomes the two UTF-8 bytes C3 A9.
          out_ += os::Utf8FromCp1252(std::string(1, static_cast<char>(c)));
        }
    }
  }
  out_ += '"';
  needComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::Number(int64_t value) {
  Separate();
  out_ += std::to_string(value);
  needComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
  Separate();
  out_ += value ? "true" : "false";
  needComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::Null() {
  Separate();
  out_ += "null";
  needComma_ = true;
  return *this;
}

// Tries 1 to 17 significant digits and stops at the first text that strtod reads back as the same
// double. For 0.1, precision 1 already gives "0.1". For 1.5, precision 1 gives "2", which fails,
// and precision 2 gives "1.5". Seventeen digits are enough for any double.
std::string ShortestNumberText(double value) {
  char text[40];
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(text, sizeof text, "%.*g", precision, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

JsonWriter& JsonWriter::Number(double value) {
  Separate();
  out_ += std::isfinite(value) ? ShortestNumberText(value) : "null";  // JSON has no NaN or infinity
  needComma_ = true;
  return *this;
}

}  // namespace quorpack
