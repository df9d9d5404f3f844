#include "env/file_ops.h"

#include <functional>

#include "os/errors.h"
#include "os/fs.h"
#include "os/system.h"
#include "os/text.h"

namespace env {

namespace {

// The common shape of the checked operations: run Operation with the last error
// cleared; a success that leaves Subject in place (when there is one) is a failure with
// InUseCode; a failure with InUseCode says InUseText, any other the system's text; the
// name shown is Shown.
bool Checked(const std::function<bool()>& operation, const std::string& subject, const std::string& shown,
             uint32_t inUseCode, const std::string& inUseText, bool raiseOnError) {
  os::SetLastError(os::kErrorSuccess);
  bool done = operation();
  if (done && os::LastError() == os::kErrorSuccess && !subject.empty() && os::EntryExists(subject)) {
    os::SetLastError(inUseCode);
    done = false;
  }
  if (done || !raiseOnError) return done;
  const uint32_t code = os::LastError();
  os::RaiseOsError(code, shown, os::NamePlace::NextLine, code == inUseCode ? inUseText : std::string());
}

}  // namespace

bool DeleteFileChecked(const std::string& fileName, bool raiseOnError) {
  return Checked([&] { return os::DeleteFile(fileName); }, fileName, fileName, os::kErrorAccessDenied,
                 Es("No se puede eliminar el archivo: Está siendo usado por otra persona o programa"), raiseOnError);
}

bool RenameFileChecked(const std::string& oldName, const std::string& newName, bool raiseOnError) {
  // A new spelling of the same name (case only) still finds the entry under the old
  // spelling where names ignore case: there is nothing left behind to look for.
  const bool sameName = os::UpperLocale(os::ExpandFileName(oldName)) == os::UpperLocale(os::ExpandFileName(newName));
  return Checked([&] { return os::RenameFile(oldName, newName); }, sameName ? std::string() : oldName, newName,
                 os::kErrorAlreadyExists,
                 Es("No se puede cambiar el nombre del archivo: Está siendo usado por otra persona o programa"),
                 raiseOnError);
}

}  // namespace env
