// Where `quorpack extract` puts an entry: always below the chosen folder. A stored name
// with a drive ("C:\...") or a network prefix ("\\server\share\...") lands below the
// folder with the drive letter or the server as a folder of its own; a name that would
// climb out ("..", or a run of dots and blanks that Windows reads as such), a device name
// (CON, NUL, COM1 ...) or a name Windows cannot hold is refused.
#pragma once
#include <string>

// The destination folder (with its trailing backslash) of the entry Name below Root.
// Throws Exception with the refusal text.
std::string ContainedFolder(const std::string& root, const std::string& name);
