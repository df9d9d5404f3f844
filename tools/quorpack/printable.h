// Text that comes from a package (names, comments, the engine's messages about them) on
// its way to a terminal: a stored escape sequence must not drive the terminal.
#pragma once
#include <string>

namespace quorpack {

// Every control character (C0, DEL, C1) written as \xNN; everything else as it is.
std::string Printable(const std::string& cp1252);
// The same for UTF-8 text as the system gives it (a name on disk, a typed word): control
// characters and bytes of a broken sequence as \xNN, every other character as it is.
std::string PrintableUtf8(const std::string& utf8);
// "el carácter U+6F22" (code page 1252), or "una secuencia que no es UTF-8" for
// os::kBrokenUtf8: a character the program cannot write, named for a message.
std::string CharacterName(char32_t c);

}  // namespace quorpack
