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
//   [codes]
//   Programa\*.EXE = P                first matching pattern wins; * and ? wildcards,
//   Datos\*        = I                case-insensitive, on the stored path (backslashes)
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct TPackageManifest {
  std::string ProgramCode;
  double ProgramVersion = 0;
  int32_t UpdateMarker = 0;
  int Day = 1, Month = 1, Year = 2000;
  bool DateGiven = false;  // without a date the package takes the day it is built
  int32_t ArchiveId = 0;   // 0: derived from the package's content
  std::string PackageCode;
  std::string TargetModule;
  std::string Comment;
  char DefaultCode = 'R';
  std::vector<std::pair<std::string, char>> Codes;  // pattern (CP1252), install code

  // The install code of a stored path.
  char CodeFor(const std::string& storedPath) const;
};

// Parses manifest text (UTF-8). Throws Exception with a Spanish message naming the line.
TPackageManifest ParseManifest(const std::string& utf8Text);

// Windows-style wildcard match (* and ?), case-insensitive on ASCII letters.
bool WildcardMatch(const std::string& pattern, const std::string& text);
