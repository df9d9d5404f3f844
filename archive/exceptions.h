// The engine's exceptions: a finished text from the component's messages.
#pragma once
#include "os/errors.h"

namespace archive {

class EArchiver : public Exception {
 public:
  using Exception::Exception;
};
class EArchiverUncompress : public EArchiver {
 public:
  using EArchiver::EArchiver;
};
class EArchiverBadCRC : public EArchiver {
 public:
  using EArchiver::EArchiver;
};
class EArchiverBadKey : public EArchiver {
 public:
  using EArchiver::EArchiver;
};
// A file or folder that cannot be created or opened for writing: CannotCreateFile and
// CannotCreateDir ("No puedo crear ..."). Its type, not its text, says it is the disk's
// failure rather than the package's.
class EArchiverCannotCreate : public EArchiver {
 public:
  using EArchiver::EArchiver;
};

// The files to write do not fit in the free space where they go.
class EArchiverNoSpace : public EArchiver {
 public:
  using EArchiver::EArchiver;
};

}  // namespace archive
