// The package manifest: a small UTF-8 text file that says what goes into a package's header
// and which install code each file gets.
//
//   # comment (also ';')
//   program-code  = AEAT-390          up to 17 characters
//   version       = 1.2               the program's version (0 = none)
//   update        = no                yes: an update package (update marker 1962503)
//   date          = 2013-01-21        the program's date, 1980-01-01 .. 2107-12-31
//                                     (absent: the day of SOURCE_DATE_EPOCH, else the
//                                     day the package is built)
//   archive-id    = 27229046          1 .. 2147483647 (absent: derived from the content)
//   package-code  = AEAT-390-12       up to 20 characters
//   target-module = RURAR             up to 20 characters; empty = none
//   comment       = text              the archive comment (optional)
//   default-code  = R                 install code of files no pattern matches
//   any-code      = no                yes: codes outside the installer's table are kept
//   [codes]
//   Programa\*.EXE = P                first matching pattern wins; * and ? wildcards,
//   Datos\*        = I                case-insensitive, on the stored path (backslashes)
//
// Texts are code page 1252 inside a package: a character that code page lacks is refused
// (it would be stored as '?'). An install code is one of the installer's (archive/
// install_codes.h) or R, the stored place; "i" is not "I". any-code = yes lets any other
// character through, for an installer that knows more codes than this one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "archive/install_codes.h"

namespace quorpack {

struct PackageManifest {
  std::string ProgramCode;
  double ProgramVersion = 0;
  int32_t UpdateMarker = 0;
  int Day = 1, Month = 1, Year = 2000;
  bool DateGiven = false;  // without a date the package takes the day it is built
  int32_t ArchiveId = 0;   // 0: derived from the package's content
  std::string PackageCode;
  std::string TargetModule;
  std::string Comment;
  char DefaultCode = archive::kStoredPlaceCode;
  int DefaultCodeLine = 0;  // 0: not given
  bool AnyCode = false;
  struct CodeLine {
    std::string Pattern;  // code page 1252, backslashes
    char Code;
    int Line;
  };
  std::vector<CodeLine> Codes;

  // The install code of a stored path.
  char CodeFor(const std::string& storedPath) const;
};

// Parses manifest text (UTF-8). Throws Exception with a Spanish message naming the line.
PackageManifest ParseManifest(const std::string& utf8Text);

// Warnings (code page 1252 texts) about how the manifest routes the stored paths of a
// package (folders with their trailing backslash): a pattern that matches none of them;
// two files of the same name that codes "I", "1" to "6" send into one configured folder
// (those keep only the file's name, so one would stand in for the other).
std::vector<std::string> ManifestWarnings(const PackageManifest& manifest, const std::vector<std::string>& storedPaths);

// Windows-style wildcard match (* and ?), case-insensitive on ASCII letters.
bool WildcardMatch(const std::string& pattern, const std::string& text);

}  // namespace quorpack
