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
// The files to write do not fit in the free space where they go.
class EArchiverNoSpace : public EArchiver {
 public:
  using EArchiver::EArchiver;
};

}  // namespace archive
