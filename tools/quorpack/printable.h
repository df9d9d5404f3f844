// Text that comes from a package (names, comments, the engine's messages about them) on
// its way to a terminal: a stored escape sequence must not drive the terminal.
#pragma once
#include <string>

// Every control character (C0, DEL, C1) written as \xNN; everything else as it is.
std::string Printable(const std::string& cp1252);
