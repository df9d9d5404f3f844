// Where each file of the archive goes and whether it is written: the database engine's
// files of a corporate-tax package move beside the installation, and the entry's
// one-character install code picks a configured folder and the rule that protects what
// the installation already has.
//
// Codes (exact characters, the table of archive/install_codes.h): "P" write; "X" never;
// "N" only when no file of that name is there; "F" only when no entry of that name is
// there or it is older; "I", "1" to "5" the configured folder (Datos, Balances, EstructurasMemoria, ConfigDeposito,
// Generador, NomiAsto) when no file of that name is there; "6" Generador with the date rule of "F"; any other character
// keeps the extractor's proposal and answer.
#pragma once
#include <string>

#include "app/logic/destination_folders.h"
#include "app/logic/environment.h"
#include "archive/format.h"

namespace app {

struct RoutingContext {
  bool RelocateBtrieve = false;
  DestinationFolderSet Folders;
  PathTransform ExpandFileName;
};

// Why a file is written or not, for the unattended installer's log.
enum class RouteReason {
  NoCode,        // a code outside the table: the extractor's own answer
  Always,        // "P"
  Never,         // "X"
  NotThere,      // no file (or, for the date rule, no entry) of that name there
  AlreadyThere,  // a file of that name is there
  OlderThere,    // the entry there is older than the archive's file
  CurrentThere,  // the entry there is as recent as the archive's file, or more
  NoFolder,      // the configured folder is empty: nothing to look in
};

struct RoutedFile {
  std::string DestPath;   // the folder the extractor writes the file to
  bool Accept = true;     // whether it is written
  std::string ShownPath;  // the folder and the file's name, for the label
  RouteReason Reason = RouteReason::NoCode;
  bool Relocated = false;  // the database engine's relocation applied
};

// The decision for one catalogue entry, given the extractor's proposed folder and
// answer. Existence and dates are looked up on disk (os/).
//
// An entry name that could reach outside its folder (a component of dots and blanks
// only, ".." and the like, a leading backslash or slash, a drive, a "\\server" prefix, or any colon,
// which also names an alternate data stream) is never written: when the decision is to
// write it, RouteFile throws Exception with UnsafeEntryNameMessage instead, before any
// byte of it is written. Its proposed folder (the server, drive or folder the name asks
// for) is never looked at: where a code would keep an existing file there, the entry is
// refused as well. The window
// shows that text as it shows a file that cannot be written and ends the extraction
// with a silent abort.
RoutedFile RouteFile(const RoutingContext& context, const archive::TFileEntry& entry, const std::string& proposedFolder,
                     bool accept);

bool IsUnsafeEntryName(const std::string& name);
std::string UnsafeEntryNameMessage(const std::string& name);

// The corporate-tax packages' database engine: the proposal loses its last two levels
// and gets "Btrieve\": C:\QUOR\RURAR\BTRIEVE\ gives C:\QUOR\Btrieve\.
std::string RelocatedBtrieveFolder(const std::string& folder, const PathTransform& expandFileName);

// The date rule: true when an entry of Path exists and its last-write time, at the
// 2-second resolution of the packed file date, is the same as FileDate's or later.
bool ExistingEntryIsCurrent(const std::string& path, os::TDateTime fileDate);

}  // namespace app
