#include "app/logic/file_routing.h"

#include "archive/install_codes.h"
#include "os/datetime.h"
#include "os/errors.h"
#include "os/fs.h"
#include "os/path.h"
#include "os/text.h"

namespace app {

namespace {

const std::string* ConfiguredFolder(archive::InstallTarget folder, const DestinationFolderSet& f) {
  using F = archive::InstallTarget;
  switch (folder) {
    case F::Datos: return &f.Datos;
    case F::Balances: return &f.Balances;
    case F::EstructurasMemoria: return &f.EstructurasMemoria;
    case F::ConfigDeposito: return &f.ConfigDeposito;
    case F::Generador: return &f.Generador;
    case F::NomiAsto: return &f.NomiAsto;
    case F::Proposed: break;
  }
  return nullptr;  // the proposed folder
}

// The part of an entry name after its last backslash.
std::string FileNamePart(const std::string& name) {
  size_t slash = name.rfind('\\');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool ContainsUpper(const std::string& text, const char* part) {
  return os::UpperAscii(text).find(part) != std::string::npos;
}

void CutAtLastBackslash(std::string& path) {
  size_t cut = path.rfind('\\');
  if (cut != std::string::npos) path.resize(cut);
}

}  // namespace

bool IsUnsafeEntryName(const std::string& name) {
  if (name.find(':') != std::string::npos) return true;
  if (!name.empty() && (name[0] == '\\' || name[0] == '/')) return true;
  return os::AnyComponentClimbs(name, "\\/");
}

std::string UnsafeEntryNameMessage(const std::string& name) {
  return "El Fichero " + name + "\r\n\r\n" +
         Es("no es un nombre válido dentro de la Instalación. Instalación Cancelada");
}

std::string RelocatedBtrieveFolder(const std::string& folder, const PathTransform& expandFileName) {
  std::string path = os::AddBackslash(expandFileName(folder));
  if (!path.empty()) path.pop_back();
  CutAtLastBackslash(path);
  CutAtLastBackslash(path);
  return os::AddBackslash(path) + "Btrieve\\";
}

bool ExistingEntryIsCurrent(const std::string& path, os::TDateTime fileDate) {
  const int32_t age = os::FileAge(path);
  if (age == os::kNoFileDate) return false;
  // The extractor gives a written file FileDate at the packed resolution, so the
  // archive's time is taken at that resolution too: the file an earlier run of the same
  // package wrote is current, not older. A FileDate without a packed form stays as it is.
  const int32_t packed = os::DateTimeToFileDate(fileDate);
  const os::TDateTime incoming = packed == os::kNoFileDate ? fileDate : os::FileDateToDateTime(packed);
  return !os::EarlierToTheMillisecond(os::FileDateToDateTime(age), incoming);
}

RoutedFile RouteFile(const RoutingContext& context, const archive::TFileEntry& entry, const std::string& proposedFolder,
                     bool accept) {
  const std::string name = FileNamePart(entry.Name);
  const bool unsafe = IsUnsafeEntryName(entry.Name);
  RoutedFile routed{proposedFolder, accept, std::string()};
  if (context.RelocateBtrieve && ContainsUpper(routed.DestPath, "BTRIEVE") && ContainsUpper(entry.Name, "BTRIEVE")) {
    routed.DestPath = RelocatedBtrieveFolder(routed.DestPath, context.ExpandFileName);
    routed.Relocated = true;
  }

  if (const archive::InstallCodeRow* code = archive::FindInstallCode(entry.UserTag)) {
    const std::string* folder = ConfiguredFolder(code->Folder, context.Folders);
    if (folder) routed.DestPath = *folder;
    // An empty configured folder names no place to look in (the current folder is not
    // the installation's): the extractor reports that it cannot write there.
    const std::string target = routed.DestPath.empty() ? std::string() : os::AddBackslash(routed.DestPath) + name;
    // The proposed folder of an unsafe name is the place the package names (a server, a
    // drive, a folder above the installation), which is never looked at: the entry
    // counts as one to write, and is refused below.
    const bool lookUp = !target.empty() && !(unsafe && !folder);
    switch (code->Rule) {
      case archive::InstallRule::Always:
        routed.Accept = true;
        routed.Reason = RouteReason::Always;
        break;
      case archive::InstallRule::Never:
        routed.Accept = false;
        routed.Reason = RouteReason::Never;
        break;
      case archive::InstallRule::NoFileThere:
        routed.Accept = !lookUp || !os::FileExists(target);
        routed.Reason = target.empty()  ? RouteReason::NoFolder
                        : routed.Accept ? RouteReason::NotThere
                                        : RouteReason::AlreadyThere;
        break;
      case archive::InstallRule::NotCurrent:
        routed.Accept = !lookUp || !ExistingEntryIsCurrent(target, entry.FileDate);
        routed.Reason = target.empty()                      ? RouteReason::NoFolder
                        : !routed.Accept                    ? RouteReason::CurrentThere
                        : lookUp && os::EntryExists(target) ? RouteReason::OlderThere
                                                            : RouteReason::NotThere;
        break;
    }
  }
  // An entry that is not written cannot leave its folder; one that is must not.
  if (routed.Accept && unsafe) throw Exception(UnsafeEntryNameMessage(entry.Name));
  routed.ShownPath = routed.DestPath + name;
  return routed;
}

}  // namespace app
