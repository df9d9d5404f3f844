// The platform's shell-link object, as the installer reads and writes .lnk files.
// Windows only.
#pragma once
#include <windows.h>
#include <shobjidl.h>

#include <string>

#include "env/utils_win32.h"
#include "os/win32/holders.h"

namespace env::win32 {

class ShellLink {
 public:
  // Throws EOSError with the platform's text when the object cannot be created or lacks
  // IShellLinkW or IPersistFile.
  ShellLink();

  // True only when the file loads with S_OK.
  bool Load(const std::string& path);
  // False when the file cannot be written (not replaced, folder missing, ...).
  bool Save(const std::string& path);

  bool SetPath(const std::string& target);
  bool SetWorkingDirectory(const std::string& folder);
  bool SetDescription(const std::string& text);

  std::string Path() const;  // the UNC form where there is one
  std::string WorkingDirectory() const;
  std::string Description() const;

 private:
  os::win32::ComPtr<IShellLinkW> link_;
  os::win32::ComPtr<IPersistFile> file_;
};

}  // namespace env::win32
