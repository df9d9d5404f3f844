// Deleting and renaming a file with a precise report of why it failed.
#pragma once
#include <string>

namespace env {

// Deletes FileName. A delete that the system reports as done while the file is still
// there counts as failed, with last error 5 (another program holds it). Quiet
// (RaiseOnError false): never throws; the result and os::LastError() tell what happened.
// RaiseOnError: throws EOSError with "No se puede eliminar el archivo: Está siendo usado
// por otra persona o programa" (error 5) or the system's text (any other error),
// followed by CR LF and the file name.
bool DeleteFileChecked(const std::string& fileName, bool raiseOnError);

// Renames OldName to NewName, never replacing NewName. As DeleteFileChecked, with error
// 183 and "No se puede cambiar el nombre del archivo: Está siendo usado por otra persona
// o programa"; every message ends with NewName.
bool RenameFileChecked(const std::string& oldName, const std::string& newName, bool raiseOnError);

}  // namespace env
