// The install codes: the one-character UserTag of an entry, which the installer reads to
// choose the folder a file goes to and whether it may replace what is there. The engine
// itself gives the code no meaning; the installer's routing (app/logic/file_routing) and
// quorpack's manifest check read this one table. Codes are exact characters: "i" is not "I".
#pragma once
#include <cstdint>

namespace archive {

// Where a code sends a file: the extractor's proposal (the file's stored place below the
// installation folder) or one of the six folders an installation configures.
enum class InstallTarget { Proposed, Datos, Balances, EstructurasMemoria, ConfigDeposito, Generador, NomiAsto };

// When the file is written.
enum class InstallRule {
  Always,       // whatever is there is replaced
  Never,        // the file is never written
  NoFileThere,  // only when no file of that name is there
  NotCurrent,   // only when no entry of that name is there, or it is older than the file
};

struct InstallCodeRow {
  char Code;
  InstallTarget Folder;
  InstallRule Rule;
  const char* FolderKey;  // the configuration key of the folder; empty for Proposed
};

// The code's row; nullptr for a code outside the table, which keeps the extractor's
// proposal and answer: the file goes to its stored place and is always written.
const InstallCodeRow* FindInstallCode(uint8_t code);

// The code this product's packages give a file that goes to its stored place: outside
// the table, so it behaves as every such code does.
constexpr char kStoredPlaceCode = 'R';

}  // namespace archive
