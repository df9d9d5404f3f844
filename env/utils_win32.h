// Helpers shared by env's Windows files: the system boundary's text conversion (the os
// layer's) and the logon name. Windows only.
#pragma once
#include <windows.h>

#include <string>

#include "os/win32/wide.h"

namespace env::win32 {

using os::win32::Narrow;
using os::win32::Wide;

// The logon name as the system gives it; empty when unknown.
std::wstring CurrentUserWideName();

}  // namespace env::win32
