#include "app/logic/package_kind.h"

#include "app/logic/fixed_text.h"
#include "os/path.h"
#include "os/text.h"

namespace app {

namespace {

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Row 6: a tax-agency form module goes to "ModulosAEAT\" beside the installation. The
// modules of form 201 belong to the state corporate-tax program when it is installed
// somewhere other than the drive's default folder.
std::string TaxFormFolder(const std::string& name, std::string folder, const InstallerEnvironment& e) {
  if (Contains(name, "AEAT-201-")) {
    std::string corporate = e.ProposeInstallFolder("SOCEST", e.GetDesktopFolder(), folder);
    if (corporate != os::ExtractFileDrive(folder) + "\\QUOR\\RURAR") folder = corporate;
  }
  return ParentFolder(folder, e.ExpandFileName) + "ModulosAEAT\\";
}

}  // namespace

OwnArchivePath SplitOwnArchivePath(const std::string& executablePath) {
  return {FixedText(os::ExtractFilePath(executablePath)),
          FixedText(os::UpperLocale(os::ExtractFileName(executablePath)))};
}

std::string ProposeProgramFolder(const InstallerEnvironment& e, const std::string& folderText) {
  return e.ProposeInstallFolder("VXW", e.GetDesktopFolder(), folderText);
}

PackageKind ApplyPackageKind(const std::string& packageFileName, const std::string& folder,
                             const InstallerEnvironment& e) {
  const std::string name = os::UpperAscii(packageFileName);
  if (Contains(name, "SOCBIZ")) return {e.ProposeInstallFolder("SOCBIZ", e.GetDesktopFolder(), folder), true, "SOCBIZ"};
  if (Contains(name, "SOCEST")) return {e.ProposeInstallFolder("SOCEST", e.GetDesktopFolder(), folder), true, "SOCEST"};
  if (Contains(name, "BTRIEVE"))
    return {os::AddBackslash(e.ReadPathBtrieve(os::AddBackslash(folder), "VXW")), false, "BTRIEVE"};
  if (Contains(name, "VXBANCOS"))
    return {os::AddBackslash(e.ReadPathDatos(os::AddBackslash(folder), "VXW")), false, "VXBANCOS"};
  if (Contains(name, "VXMAESTRO")) return {os::AddBackslash(folder) + "Programa\\Maestro\\", false, "VXMAESTRO"};
  if (Contains(name, "AEAT-")) return {TaxFormFolder(name, folder, e), false, "AEAT-"};
  if (Contains(name, "VXMOTORDB")) return {ParentFolder(folder, e.ExpandFileName) + "Externos\\", false, "VXMOTORDB"};
  return {folder, false, std::string()};
}

std::string ParentFolder(const std::string& folder, const PathTransform& expandFileName) {
  std::string path = os::AddBackslash(expandFileName(folder));
  if (path.empty()) return path;
  path.pop_back();
  // A root has no parent: cutting "C:" or "\\server\share" would leave no folder at all.
  if (path.size() <= os::ExtractFileDrive(path).size()) return path + '\\';
  // The last folder goes with the backslash before it. Cutting at the last backslash of
  // the name without its trailing one keeps a one-letter last folder from surviving as
  // its own parent.
  size_t cut = path.rfind('\\');
  if (cut != std::string::npos) path.resize(cut);
  return os::AddBackslash(path);
}

}  // namespace app
