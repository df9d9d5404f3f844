// Where `quorpack extract` puts an entry: always below the chosen folder. A stored name
// with a drive ("C:\...") or a network prefix ("\\server\share\...") lands below the
// folder with the drive letter or the server as a folder of its own. A name the engine
// would not write (archive/entry_names.h) is refused here with a message that says why:
// one that would climb out ("..", or a run of dots and blanks that Windows reads as such)
// or one that is no Windows file name (device, stream, forbidden character).
#pragma once
#include <string>

#include "os/errors.h"

namespace quorpack {

// A refused stored name; its text shows the name as the package stores it.
class EUnsafeName : public Exception {
 public:
  using Exception::Exception;
};

// The destination folder (with its trailing backslash) of the entry Name below Root.
// Throws EUnsafeName with the refusal text.
std::string ContainedFolder(const std::string& root, const std::string& name);

}  // namespace quorpack
