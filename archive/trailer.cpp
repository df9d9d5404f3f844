#include "archive/trailer.h"

#include "archive/byte_io.h"
#include "os/file.h"
#include "os/system.h"
#include "os/text.h"

int32_t ReadArchiveOffset(const std::string& fileName) {
#ifdef _WIN32
  const std::string name = os::UpperLocale(fileName);
#else
  const std::string& name = fileName;
#endif
  os::File file;
  if (!file.Open(name, os::Access::Read, os::Share::DenyWrite, os::Disposition::OpenExisting)) {
    uint32_t code = os::LastError();
    throw EOSError(os::SysErrorMessage(code) + " (" + name + ")", code);
  }
  int64_t size = file.Size();
  if (size < static_cast<int64_t>(archive::kTrailerSize)) return 0;
  uint8_t trailer[archive::kTrailerSize];
  file.Seek(size - static_cast<int64_t>(archive::kTrailerSize), os::Whence::Begin);
  file.ReadExact(trailer, sizeof trailer);
  if (archive::GetInt32(trailer) != archive::kTrailerMagic) return 0;
  return archive::GetInt32(trailer + 4);
}
