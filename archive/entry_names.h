// Stored names the extractor refuses to write. The destination rules place an entry below
// the extraction folder (or on a drive or share it names); a name that climbs out with
// "..", that Windows reads as a device (CON, NUL, COM1 ...), an alternate data stream
// ("name:stream"), a drive-relative path ("C:name") or a device namespace ("\\?\", "\\.\"),
// or that holds characters no Windows name may hold, is not a file of the package. The
// rules are the same on every platform, so a package extracts alike everywhere.
#pragma once
#include <string>

namespace archive {

bool IsWritableEntryName(const std::string& name);

}  // namespace archive
