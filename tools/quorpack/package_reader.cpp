#include "tools/quorpack/package_reader.h"

#include "os/path.h"
#include "os/text.h"
#include "tools/quorpack/json.h"

TPackageReader::TPackageReader(const std::string& path) {
  trailer_ = ReadTrailerLocation(path);
  SetStartOffset(trailer_.ArchiveOffset);
  SetFileName(path);
}

TArchiveHeader TPackageReader::ReadFileHeader() {
  OpenArchiveStream();
  TArchiveHeader header = header_;
  CloseStream();
  return header;
}

void TPackageReader::ForceFolder(const std::string& folder) { ForceFolders(os::AddBackslash(folder)); }

std::string SignatureText(const archive::TTrailerLocation& trailer) {
  if (!trailer.Certificates.Present) return "no";
  return Es("sí (tabla de certificados en ") + std::to_string(trailer.Certificates.Offset) + ", " +
         std::to_string(trailer.Certificates.Size) + " bytes)";
}

void SignatureJson(TJsonWriter& json, const archive::TTrailerLocation& trailer) {
  json.Key("signed").Bool(trailer.Certificates.Present).Key("certificateTable");
  if (!trailer.Certificates.Present) {
    json.Null();
    return;
  }
  json.BeginObject()
      .Key("offset").Number(trailer.Certificates.Offset)
      .Key("size").Number(trailer.Certificates.Size)
      .EndObject();
}
