// The installation with no window at all (/S): the same start-up, checks, routing,
// configured folders and shortcuts as the window, through InstallationLogic, with a defined
// answer to every question the window would ask, each written in the log:
//
//   the downgrade question          refused, unless /FORCE
//   a read-only or in-use main file refused (the window's refusal)
//   the engine's key prompt         refused, unless /KEY=
//   a missing segment               fails (the engine has no dialogs)
//   an overwrite question           none: the extractor replaces files (raOverwrite)
//
// Nothing here shows a window or waits for input; the extractor gets no dialogs.
#pragma once
#include <string>

#include "app/logic/command_line.h"
#include "app/logic/environment.h"
#include "os/errors.h"

namespace app {

// Runs the installation of the package appended to OwnPath and returns its exit code
// (ExitCode). PlatformCode is GetWindowsPlatform's value. Environment's Confirm is
// replaced by the unattended answer. LogRefusal, when given, gets the text of a refused
// /LOG= file (exit code 2 without an argument error; nothing else is done then). Never
// throws.
int RunUnattended(const CommandLine& arguments, const std::string& ownPath, int platformCode,
                  InstallerEnvironment environment, std::string* logRefusal = nullptr);

// The exit code of a failure met while extracting, by its type alone (never its text):
// the package's (damage, a wrong key, a failed inflate, a read error), the disk's (a file
// or folder that cannot be created, a write or system error), or kExitFailed.
int FailureExitCode(const Exception& failure);

}  // namespace app
