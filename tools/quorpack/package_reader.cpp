#include "tools/quorpack/package_reader.h"

#include "archive/trailer.h"
#include "os/path.h"

TPackageReader::TPackageReader(const std::string& path) {
  archiveOffset_ = ReadArchiveOffset(path);
  SetStartOffset(archiveOffset_);
  SetFileName(path);
}

TArchiveHeader TPackageReader::ReadFileHeader() {
  OpenArchiveStream();
  TArchiveHeader header = header_;
  CloseStream();
  return header;
}

void TPackageReader::ForceFolder(const std::string& folder) { ForceFolders(os::AddBackslash(folder)); }
