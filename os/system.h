// Tick count, last-error code, the system's texts for error codes, and the one way from
// a failed call to an exception.
#pragma once
#include <cstdint>
#include <string>

#include "os/errors.h"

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

// Where a failure's message puts the name it concerns: "reason (name)", the files' and
// the archive's form; "reason\r\nname" and "reason\r\n\r\nname", the dialogs' forms.
enum class NamePlace { Parenthesized, NextLine, AfterBlankLine };

// Throws E (EOSError unless told) carrying Code. Its message is the system's text for
// Code, or Reason when one is given, followed by Name as Place says; without a name, the
// text alone.
template <class E = EOSError>
[[noreturn]] void RaiseOsError(uint32_t code) {
  throw E(SysErrorMessage(code), code);
}
template <class E = EOSError>
[[noreturn]] void RaiseOsError(uint32_t code, const std::string& name, NamePlace place = NamePlace::Parenthesized,
                               const std::string& reason = std::string()) {
  const std::string text = reason.empty() ? SysErrorMessage(code) : reason;
  switch (place) {
    case NamePlace::NextLine: throw E(text + "\r\n" + name, code);
    case NamePlace::AfterBlankLine: throw E(text + "\r\n\r\n" + name, code);
    case NamePlace::Parenthesized: break;
  }
  throw E(text + " (" + name + ")", code);
}

// The same for the thread's last error, read once here: nothing runs between the failed
// call and this one that could change it.
template <class E = EOSError>
[[noreturn]] void RaiseLastOsError() {
  RaiseOsError<E>(LastError());
}
template <class E = EOSError>
[[noreturn]] void RaiseLastOsError(const std::string& name, NamePlace place = NamePlace::Parenthesized) {
  RaiseOsError<E>(LastError(), name, place);
}

enum : uint32_t {
  kErrorSuccess = 0,
  kErrorFileNotFound = 2,
  kErrorPathNotFound = 3,
  kErrorTooManyOpenFiles = 4,
  kErrorAccessDenied = 5,
  kErrorInvalidHandle = 6,
  kErrorNotEnoughMemory = 8,
  kErrorNotSameDevice = 17,
  kErrorNoMoreFiles = 18,
  kErrorWriteProtect = 19,
  kErrorReadFault = 30,
  kErrorSharingViolation = 32,
  kErrorHandleEof = 38,
  kErrorHandleDiskFull = 39,
  kErrorFileExists = 80,
  kErrorInvalidParameter = 87,
  kErrorDiskFull = 112,
  kErrorInvalidName = 123,
  kErrorDirNotEmpty = 145,
  kErrorBusy = 170,
  kErrorAlreadyExists = 183,
  kErrorFilenameExcedRange = 206,
  kErrorFileTooLarge = 223,
  kErrorNotReady = 21,
  kErrorDirectory = 267,
  kErrorStoppedOnSymlink = 681,
  kErrorTooManyLinks = 1142,
  kErrorCantResolveFilename = 1921,
  kErrnoFlag = 0x20000000,  // the "application-defined" bit of Windows codes
};

}  // namespace os
