// The installer's arguments, for administrators who deploy packages by script: /S installs
// with no window and no question, /D= names the folder, /LOG= keeps a log, /FORCE answers
// the downgrade question, /KEY= answers the key prompt, /? shows the usage. Options are
// case-insensitive; /D= is the last and takes the rest of the line, blanks included (or,
// quoted whole, "/D=C:\Program Files\Quor", just its own argument).
#pragma once
#include <string>

namespace app {

// The exit codes of an unattended installation (the window's run ends with 0).
enum ExitCode : int {
  kExitInstalled = 0,
  kExitFailed = 1,          // any other failure (its text is in the log)
  kExitBadArguments = 2,    // unknown or malformed argument, or the log cannot be written
  kExitPlatform = 3,        // refused by the platform
  kExitBadPackage = 4,      // not a package, damaged, wrong key, missing segment, unsafe name
  kExitFolderRefused = 5,   // /D= not absolute, or an update without its program there
  kExitMainFileLocked = 6,  // the installed main file or a companion read-only or in use
  kExitDowngrade = 7,       // the installed version is later and /FORCE was not given
  kExitCancelled = 8,       // an enciphered package without /KEY=
  kExitWriteFailed = 9,     // a file, folder, shortcut or the log could not be written
  kExitNoSpace = 10,        // the package's files do not fit in the free space of the disk
};

struct CommandLine {
  bool Silent = false;  // /S
  bool Force = false;   // /FORCE
  bool Help = false;    // /?
  bool HasFolder = false;
  std::string Folder;  // /D=
  bool HasLog = false;
  std::string LogFile;  // /LOG=
  bool HasKey = false;
  std::string Key;  // /KEY=
  // The first refusal ("Argumento no válido: /X"); parsing goes on after it, so that /S
  // is known even on a refused line and no window is shown then.
  std::string Error;
};

// The arguments of a whole command line as Windows gives it (the program's name first,
// quoted or not). Quotes group blanks and are removed ("/LOG=C:\Mis logs\a.log" or
// /LOG="C:\Mis logs\a.log"). /LOG=, /D= and /KEY= need a value; /LOG=, /FORCE and
// /KEY= mean something only with /S and are refused without it.
CommandLine ParseCommandLine(const std::string& commandLine);

// A folder given with a drive ("C:\...") or a network share ("\\server\share"); on POSIX,
// where names have no drives, one that starts at the root.
bool IsAbsoluteFolder(const std::string& folder);

// The usage with the exit codes, for /? and a refused line. ProgramName is the file name.
std::string UsageText(const std::string& programName);

// The exit code's meaning, for the log's last line.
std::string ExitCodeText(int code);

}  // namespace app
