// Questions about the machine: platform, special folders, the logged-on user, whether an
// installed file can be replaced, and the version an executable carries.
// Stateless; folders come back with exactly one trailing backslash, or empty when the
// shell cannot tell.
#pragma once
#include <cstdint>
#include <string>

#include "os/path.h"

namespace env {

using os::AddBackslash;

// Platform codes of the system's version information; -1 when the query failed.
enum : int32_t {
  kPlatformUnknown = -1,
  kPlatformWin32s = 0,
  kPlatformWindows = 1,
  kPlatformNT = 2,
};

// Shell special-folder numbers (CSIDL) the installer uses.
enum : int {
  kCsidlStartMenu = 11,         // the user's own start menu
  kCsidlDesktopDirectory = 16,  // the user's desktop
  kCsidlCommonStartMenu = 22,   // the all-users start menu
  kCsidlCommonPrograms = 23,    // the all-users Programs folder
};

int32_t GetWindowsPlatform();
std::string GetSpecialFolderPath(int csidl);
std::string GetDesktopFolder();
// The root that holds the product line's program group: by platform and major version.
std::string GetProgramMenuFolder();
// The special folder of the program-menu root for a platform code and major version;
// -1 (no folder) when the version query failed.
int ProgramMenuFolderId(int32_t platform, uint32_t majorVersion);

// The logon name in upper case (accented letters too); "Desconocido" when unknown.
std::string GetCurrentUserName();

// False for a missing file: the failure value carries the FILE_ATTRIBUTE_NORMAL bit.
bool IsFileReadOnly(const std::string& path);
// True when the file cannot be opened for reading and writing without sharing: held by
// someone else, read-only, or missing.
bool IsFileInUse(const std::string& path);

// major + minor / 100 of the file version. Throws Exception with the system's text, two
// line breaks and the path when the file carries no readable version information.
double GetProgramVersion(const std::string& path);
// The version value of the high half of a fixed file version (5.3 -> 5.03).
double VersionValue(uint32_t fileVersionMS);
// Two decimals, "." before them and between groups of three digits: 10 -> "10.00".
std::string FormatVersion(double version);

}  // namespace env
