/*
 * Creates the installer's shortcuts through the shell's link object, wrapped by ShellLink as its
 * IShellLinkW interface plus the IPersistFile of the same object. The setters and Save report
 * whether each call succeeded, and the getters give empty text on failure. CreateShellLink chains
 * the setters into Save, and CreatePackageShortcuts uses it to put a package's link on the desktop
 * and in the program group. For rows marked WebShortcut it also adds an internet shortcut and
 * removes a link kept under an older name.
 */
#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "env/file_ops.h"
#include "env/shortcuts.h"
#include "env/shortcuts_win32.h"
#include "env/utils.h"
#include "os/errors.h"
#include "os/fs.h"
#include "os/path.h"
#include "os/system.h"
#include "os/win32/path_text.h"

namespace env {

using win32::Narrow;
using win32::Wide;

namespace win32 {

namespace {
// The HRESULT goes to the os error raiser as its raw 32-bit pattern.
[[noreturn]] void RaisePlatformError(HRESULT status) { os::RaiseOsError(static_cast<uint32_t>(status)); }
}  // namespace

ShellLink::ShellLink() {
  // COM must already be initialized on the calling thread; otherwise this fails and the
  // constructor throws.
  HRESULT status =
      CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link_.ReceiveAny());
  if (FAILED(status)) RaisePlatformError(status);
  // Load and Save act through this interface on the same object whose fields link_ sets.
  status = link_->QueryInterface(IID_IPersistFile, file_.ReceiveAny());
  if (FAILED(status)) RaisePlatformError(status);
}

// Only S_OK counts, so any other success code reads as false, unlike Save.
bool ShellLink::Load(const std::string& path) { return file_->Load(Wide(path).c_str(), STGM_READ) == S_OK; }

// FALSE keeps the object's current file unchanged after the save.
bool ShellLink::Save(const std::string& path) { return SUCCEEDED(file_->Save(Wide(path).c_str(), FALSE)); }

// A target that does not exist (yet) is accepted with S_FALSE.
bool ShellLink::SetPath(const std::string& target) { return SUCCEEDED(link_->SetPath(Wide(target).c_str())); }

bool ShellLink::SetWorkingDirectory(const std::string& folder) {
  return SUCCEEDED(link_->SetWorkingDirectory(Wide(folder).c_str()));
}

bool ShellLink::SetDescription(const std::string& text) { return SUCCEEDED(link_->SetDescription(Wide(text).c_str())); }

std::string ShellLink::Path() const {
  // Zero-filled, so a call that writes nothing yields empty text.
  wchar_t path[MAX_PATH] = {};
  if (FAILED(link_->GetPath(path, MAX_PATH, nullptr, SLGP_UNCPRIORITY))) return std::string();
  return os::win32::PathTextOr(path);
}

std::string ShellLink::WorkingDirectory() const {
  wchar_t folder[MAX_PATH] = {};
  if (FAILED(link_->GetWorkingDirectory(folder, MAX_PATH))) return std::string();
  return os::win32::PathTextOr(folder);
}

std::string ShellLink::Description() const {
  wchar_t text[INFOTIPSIZE] = {};
  if (FAILED(link_->GetDescription(text, INFOTIPSIZE))) return std::string();
  return Narrow(std::wstring(text));
}

}  // namespace win32

// Name and folder are concatenated directly, so the folder must end in a backslash: "C:\D\" with
// "App" saves "C:\D\App.lnk". The working directory is the target's own folder.
bool CreateShellLink(const std::string& target, const std::string& name, const std::string& folder) {
  win32::ShellLink link;
  // A link whose target or folder could not be set would point nowhere: it is not saved.
  return link.SetPath(target) && link.SetWorkingDirectory(os::ExtractFilePath(target)) &&
         link.SetDescription(ShortcutDescription()) && link.Save(folder + name + ".lnk");
}

bool CreateInternetShortcut(const std::string& file, const std::string& address) {
  // Writes the URL key under the InternetShortcut section of the file in INI form.
  return WritePrivateProfileStringW(L"InternetShortcut", L"URL", Wide(address).c_str(), Wide(file).c_str()) != FALSE;
}

std::string GetProgramGroupFolder() { return GetProgramGroupFolder(GetProgramMenuFolder()); }

// The three-argument overload takes other places, so the folder lookups can be replaced.
ShortcutPlaces SystemShortcutPlaces() { return {GetDesktopFolder, GetProgramMenuFolder}; }

void CreatePackageShortcuts(const std::string& targetModule, const std::string& installFolderText) {
  CreatePackageShortcuts(targetModule, installFolderText, SystemShortcutPlaces());
}

void CreatePackageShortcuts(const std::string& targetModule, const std::string& installFolderText,
                            const ShortcutPlaces& places) {
  // Modules without a table row get no shortcuts.
  const PackageShortcut* row = FindPackageShortcut(targetModule);
  if (!row) return;
  const std::string oldShortcut = "Rurar Quor Win.lnk";  // an earlier name of the accounting program's link

  std::string desktop = places.Desktop();
  bool create = true;
  if (!desktop.empty()) {
    // The old link is removed only for rows with a web shortcut.
    if (row->WebShortcut && os::FileExists(desktop + oldShortcut)) DeleteFileChecked(desktop + oldShortcut, false);
    // A suppressing file on the desktop prevents every shortcut, including the group's. It is
    // checked only when the desktop is known.
    if (os::FileExists(desktop + row->SuppressingFile)) create = false;
  }
  // The install folder is made absolute and backslash-terminated, so that appending the row's
  // relative target gives a full path.
  const std::string folder = os::AddBackslash(os::ExpandFileName(installFolderText));
  if (!create) return;

  const std::string target = folder + row->Target;
  // Without a desktop or a group folder the link would land in the current folder: skipped.
  desktop = places.Desktop();
  if (!desktop.empty()) CreateShellLink(target, row->Name, desktop);
  std::string group = GetProgramGroupFolder(places.ProgramMenuRoot());
  if (!group.empty()) CreateShellLink(target, row->Name, group);
  if (!row->WebShortcut) return;
  group = GetProgramGroupFolder(places.ProgramMenuRoot());
  // Same folder rule as the links: an empty group folder means no internet shortcut.
  if (!group.empty()) CreateInternetShortcut(group + "WebQuor.URL", kWebAddress);
  group = GetProgramGroupFolder(places.ProgramMenuRoot());
  if (!group.empty() && os::FileExists(group + oldShortcut)) DeleteFileChecked(group + oldShortcut, false);
}

}  // namespace env
