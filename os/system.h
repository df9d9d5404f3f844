// Tick count, last-error code and the system's texts for error codes.
#pragma once
#include <cstdint>
#include <string>

namespace os {

uint32_t TickCount();  // milliseconds, wraps like GetTickCount

// The thread's last-error code in Windows numbering. Every function of os/ that fails
// leaves its code here; on POSIX errno values are mapped (ENOENT 2 or 3, EACCES/EPERM 5,
// EEXIST 80 or 183, ENOSPC 112, ...), and an errno without a Windows counterpart becomes
// kErrnoFlag | errno so that its text is not lost.
uint32_t LastError();
void SetLastError(uint32_t code);

// The system's text for an error code, code page 1252, no trailing line break.
// Windows: FormatMessage's text. POSIX: a Spanish text for the mapped codes, strerror's
// text for an unmapped errno.
std::string SysErrorMessage(uint32_t code);

enum : uint32_t {
  kErrorSuccess = 0, kErrorFileNotFound = 2, kErrorPathNotFound = 3,
  kErrorTooManyOpenFiles = 4, kErrorAccessDenied = 5, kErrorInvalidHandle = 6,
  kErrorNotEnoughMemory = 8, kErrorNotSameDevice = 17, kErrorNoMoreFiles = 18,
  kErrorWriteProtect = 19, kErrorReadFault = 30, kErrorSharingViolation = 32,
  kErrorHandleEof = 38, kErrorHandleDiskFull = 39, kErrorFileExists = 80,
  kErrorInvalidParameter = 87, kErrorDiskFull = 112, kErrorInvalidName = 123,
  kErrorDirNotEmpty = 145, kErrorBusy = 170, kErrorAlreadyExists = 183,
  kErrorFilenameExcedRange = 206, kErrorFileTooLarge = 223, kErrorNotReady = 21,
  kErrorDirectory = 267, kErrorStoppedOnSymlink = 681,
  kErrorCantResolveFilename = 1921,
  kErrnoFlag = 0x20000000,  // the "application-defined" bit of Windows codes
};

}  // namespace os
