// Little-endian integers at byte positions: every on-disk field is read and written
// through these, never by casting a buffer to a struct.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace archive {

inline uint16_t GetUInt16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline int16_t GetInt16(const uint8_t* p) { return static_cast<int16_t>(GetUInt16(p)); }
inline uint32_t GetUInt32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t GetInt32(const uint8_t* p) { return static_cast<int32_t>(GetUInt32(p)); }
inline uint64_t GetUInt64(const uint8_t* p) {
  return static_cast<uint64_t>(GetUInt32(p)) | (static_cast<uint64_t>(GetUInt32(p + 4)) << 32);
}

inline void PutUInt16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutUInt32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutInt32(uint8_t* p, int32_t v) { PutUInt32(p, static_cast<uint32_t>(v)); }
inline void PutUInt64(uint8_t* p, uint64_t v) {
  PutUInt32(p, static_cast<uint32_t>(v));
  PutUInt32(p + 4, static_cast<uint32_t>(v >> 32));
}

// A length-prefixed text in a fixed-width field of Width bytes (length byte included).
// The stored length is never trusted beyond the field.
inline std::string GetShortString(const uint8_t* p, size_t width) {
  size_t length = p[0];
  if (length > width - 1) length = width - 1;
  return std::string(reinterpret_cast<const char*>(p + 1), length);
}
// Writes Text cut to the field, the rest of the field zero.
inline void PutShortString(uint8_t* p, size_t width, const std::string& text) {
  size_t length = text.size() < width - 1 ? text.size() : width - 1;
  p[0] = static_cast<uint8_t>(length);
  for (size_t i = 0; i < width - 1; ++i) p[1 + i] = i < length ? static_cast<uint8_t>(text[i]) : 0;
}

}  // namespace archive
