// Text inside the program is code page 1252 bytes in std::string. Conversions to the
// operating system's encodings happen only here.
#pragma once
#include <string>

namespace os {

// Spanish literals in UTF-8 source turned into the program's code page 1252.
// Characters without a code page 1252 form become '?'.
std::string Cp1252FromUtf8(const std::string& utf8);
std::string Utf8FromCp1252(const std::string& cp1252);
// The character of UTF-8 text that starts at Pos, which moves past it. A broken sequence
// (truncated, overlong, a surrogate, beyond U+10FFFF) gives kBrokenUtf8; Pos then moves
// one byte, or past the whole of an overlong or out-of-range form.
constexpr char32_t kBrokenUtf8 = 0xFFFFFFFF;
char32_t NextUtf8(const std::string& utf8, size_t& pos);
// The first character of UTF-8 text that code page 1252 cannot hold (kBrokenUtf8 for a
// broken sequence); 0 when it holds them all.
char32_t FirstCharacterOutsideCp1252(const std::string& utf8);
// UTF-16 as UTF-8 (a lone surrogate becomes U+FFFD), for names shown as the system has them.
std::string Utf8FromUtf16(const std::u16string& utf16);
std::u16string Utf16FromCp1252(const std::string& cp1252);
// Characters outside code page 1252 become '?'.
std::string Cp1252FromUtf16(const std::u16string& utf16);

// A control character: C0, DEL, or one of the bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which
// code page 1252 leaves undefined and which stand for the C1 controls of the same number.
bool IsControlCharacter(unsigned char cp1252);

// Upper-casing on code page 1252 bytes.
std::string UpperAscii(std::string s);   // a..z only
std::string UpperLocale(std::string s);  // a..z and the accented letters (as the platform's locale-aware rule)

}  // namespace os

// Short form for literals that reach the user: Es("Instalación") is the 1252 text.
inline std::string Es(const char* utf8) { return os::Cp1252FromUtf8(utf8); }
