// Tick count, last-error code and the system's texts for error codes.
#pragma once
#include <cstdint>
#include <string>

namespace os {

uint32_t TickCount();  // milliseconds, wraps like GetTickCount

// The thread's last-error code in Windows numbering (POSIX errno values are mapped:
// ENOENT 2, EACCES/EPERM 5, EEXIST 183, ENOSPC 112, ...).
uint32_t LastError();
void SetLastError(uint32_t code);

// The system's text for an error code (FormatMessage), code page 1252, no trailing line break.
std::string SysErrorMessage(uint32_t code);

enum : uint32_t {
  kErrorFileNotFound = 2, kErrorPathNotFound = 3, kErrorAccessDenied = 5,
  kErrorSharingViolation = 32, kErrorHandleDiskFull = 39, kErrorFileExists = 80,
  kErrorDiskFull = 112, kErrorAlreadyExists = 183,
};

}  // namespace os
