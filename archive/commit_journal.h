// The two journals an extraction keeps in its root folder, and the recovery that reads
// them when a run died. The stage journal grows while files are staged: every folder that
// holds a staged file and every folder the run creates, so that a run killed before its
// commit can be cleaned away. The commit journal is written whole (temporary name,
// flushed, renamed) once every staged file is durable, before the first file is put in
// place: it lists every step, so a run killed during the commit can be finished.
// Both are text, one record a line, fields separated by tabs (no name holds one).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "os/folder.h"

namespace archive {

inline constexpr char kStageJournalName[] = "~Quor-stage.journal";
inline constexpr char kCommitJournalName[] = "~Quor-commit.journal";

// One line of a journal.
struct JournalRecord {
  enum class Kind {
    Folder,   // a folder that holds staged files
    Created,  // a folder the run created (removed again, when empty, by a failed run)
    Step,     // a file put in place: its temporary name, its name, the old file's aside name
  };
  Kind What = Kind::Folder;
  std::string FolderPath;                 // the folder's path with its trailing backslash
  std::string TempName, Name, AsideName;  // Step only; AsideName empty when nothing is replaced
};

std::string JournalLine(const JournalRecord& record);
// Records of a journal's text; false when a line is not one of ours. Complete: the text
// ends with the end line that the commit journal carries (a stage journal never has it).
bool ParseJournal(const std::string& text, std::vector<JournalRecord>& records, bool& complete);
std::string JournalEndLine();

// Before any extraction into Root: a commit journal found there is finished (its staged
// files were durable before it was written, so the new installation is put in place),
// a stage journal without one is undone (staged files deleted, the folders that run
// created removed when empty), and temporary names of the product's own pattern left in
// those folders and in Root are deleted. Each thing done goes to Log, in Spanish; nothing
// found, nothing said. Never throws: what cannot be done is said and left.
void RecoverUnfinishedExtraction(const std::string& root, const std::function<void(const std::string&)>& log);

// Whether Name is one of the product's own temporary names ("~Quor-<hex>.tmp" or ".old").
bool IsOwnTemporaryName(const std::string& name);

}  // namespace archive
