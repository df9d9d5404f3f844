// The trailer: the last 8 bytes of an installer file, the magic 123456789 and the
// absolute offset of the appended archive.
#pragma once
#include <cstdint>
#include <string>

namespace archive {
constexpr int32_t kTrailerMagic = 123456789;
constexpr size_t kTrailerSize = 8;
}  // namespace archive

// The archive offset of FileName's trailer, 0 when the file has none (or is shorter than
// a trailer). The name is upper-cased first on Windows (POSIX names are case-sensitive
// and are opened as given). A file that cannot be opened raises EOSError with the
// system's text and " (name)".
int32_t ReadArchiveOffset(const std::string& fileName);
