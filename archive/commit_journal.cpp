#include "archive/commit_journal.h"

#include <algorithm>
#include <set>

#include "os/fs.h"
#include "os/path.h"
#include "os/text.h"

namespace archive {

namespace {

constexpr char kEnd[] = "END";
// A journal lists a few lines per file: anything larger was never written by a run.
constexpr int64_t kMaxJournalSize = 64 * 1024 * 1024;

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// A folder path as the records carry it, and a name of one level.
bool IsFolderPath(const std::string& path) { return path.size() > 1 && path.back() == '\\'; }
bool IsLevelName(const std::string& name) {
  return !name.empty() && name.find('\\') == std::string::npos && name.find('/') == std::string::npos && name != "." &&
         name != "..";
}

bool ParseLine(const std::string& line, JournalRecord& record) {
  const std::vector<std::string> f = Fields(line);
  if (f.size() == 2 && (f[0] == "D" || f[0] == "N") && IsFolderPath(f[1])) {
    record = {f[0] == "D" ? JournalRecord::Kind::Folder : JournalRecord::Kind::Created, f[1], "", "", ""};
    return true;
  }
  if (f.size() == 5 && f[0] == "F" && IsFolderPath(f[1]) && IsLevelName(f[2]) && IsLevelName(f[3]) &&
      (f[4].empty() || IsLevelName(f[4])) && IsOwnTemporaryName(f[2]) && (f[4].empty() || IsOwnTemporaryName(f[4]))) {
    record = {JournalRecord::Kind::Step, f[1], f[2], f[3], f[4]};
    return true;
  }
  return false;
}

// The journal Name of Root; false when there is none (or it cannot be read).
bool ReadJournal(const os::Folder& root, const std::string& name, std::string& text) {
  os::File file;
  if (root.Kind(name) != os::EntryKind::File || !root.OpenRead(name, file)) return false;
  try {
    const int64_t size = file.Size();
    if (size < 0 || size > kMaxJournalSize) return true;  // present, unreadable: damaged
    text.resize(static_cast<size_t>(size));
    text.resize(file.Read(text.data(), text.size()));
  } catch (const Exception&) {
    text.clear();
  }
  return true;
}

using Log = std::function<void(const std::string&)>;

// Deletes the file Name of Folder, read-only or not; at the system's next start when it
// cannot go now (a running program's library).
void DeleteOrLeave(const os::Folder& folder, const std::string& name, const Log& log) {
  folder.SetAttributes(name, os::faNormal);
  if (folder.Delete(name)) return;
  const std::string path = folder.Path() + name;
  if (os::DeleteFileAtRestart(path))
    log(Es("Se borrará al reiniciar: ") + path);
  else
    log(Es("No se puede borrar: ") + path);
}

bool OpenExisting(const std::string& path, os::Folder& folder) {
  return os::DirectoryExists(path) && folder.OpenPath(path, os::Links::Follow);
}

// One step of a commit journal taken again from wherever the killed run left it.
void FinishStep(const JournalRecord& step, const Log& log, int& placed) {
  os::Folder folder;
  if (!OpenExisting(step.FolderPath, folder)) {
    log(Es("No se puede terminar la instalación interrumpida en ") + step.FolderPath);
    return;
  }
  if (folder.Kind(step.TempName) == os::EntryKind::File) {
    const bool moveAside = !step.AsideName.empty() && folder.Kind(step.Name) == os::EntryKind::File &&
                           folder.Kind(step.AsideName) == os::EntryKind::None;
    if ((moveAside && !folder.Rename(step.Name, step.AsideName)) || !folder.Replace(step.TempName, step.Name)) {
      log(Es("No se puede terminar la instalación interrumpida: ") + step.FolderPath + step.Name);
      return;
    }
    ++placed;
  }
  if (!step.AsideName.empty() && folder.Kind(step.AsideName) == os::EntryKind::File)
    DeleteOrLeave(folder, step.AsideName, log);
}

// Every own temporary name left in Path.
void CleanFolder(const std::string& path, const Log& log, int& removed) {
  os::Folder folder;
  if (!OpenExisting(path, folder)) return;
  std::vector<std::string> names;
  os::Finder finder(folder.Path() + "~Quor-*");
  os::FindData found;
  while (finder.Next(found))
    if (!(found.Attributes & os::faDirectory) && IsOwnTemporaryName(found.Name)) names.push_back(found.Name);
  for (const std::string& name : names) {
    if (folder.Kind(name) != os::EntryKind::File) continue;
    DeleteOrLeave(folder, name, log);
    ++removed;
  }
}

}  // namespace

std::string JournalLine(const JournalRecord& r) {
  switch (r.What) {
    case JournalRecord::Kind::Folder: return "D\t" + r.FolderPath + "\n";
    case JournalRecord::Kind::Created: return "N\t" + r.FolderPath + "\n";
    case JournalRecord::Kind::Step:
      return "F\t" + r.FolderPath + "\t" + r.TempName + "\t" + r.Name + "\t" + r.AsideName + "\n";
  }
  return std::string();
}

std::string JournalEndLine() { return std::string(kEnd) + "\n"; }

bool ParseJournal(const std::string& text, std::vector<JournalRecord>& records, bool& complete) {
  records.clear();
  complete = false;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    // A stage journal may end in the middle of a line its run was writing.
    if (end == std::string::npos) return !complete;
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (complete) return false;  // nothing follows the end line
    if (line == kEnd) {
      complete = true;
      continue;
    }
    JournalRecord record;
    if (!ParseLine(line, record)) return false;
    records.push_back(std::move(record));
  }
  return true;
}

bool IsOwnTemporaryName(const std::string& name) {
  const std::string prefix = "~Quor-";
  if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string ext = name.substr(name.size() - 4);
  if (ext != ".tmp" && ext != ".old") return false;
  const std::string hex = name.substr(prefix.size(), name.size() - prefix.size() - 4);
  return !hex.empty() && hex.size() <= 16 && hex.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

void RecoverUnfinishedExtraction(const std::string& root, const Log& log) {
  os::Folder held;
  if (root.empty() || !OpenExisting(root, held)) return;
  std::string commitText, stageText;
  const bool hasCommit = ReadJournal(held, kCommitJournalName, commitText);
  const bool hasStage = ReadJournal(held, kStageJournalName, stageText);
  std::vector<JournalRecord> commit, stage;
  bool commitComplete = false, stageComplete = false;
  if (hasCommit && (!ParseJournal(commitText, commit, commitComplete) || !commitComplete)) {
    // Written whole and renamed: a damaged one was not written by a run, and leaves
    // nothing to go by.
    log(Es("Diario de instalación dañado, se deja sin tocar: ") + held.Path() + kCommitJournalName);
    return;
  }
  if (hasStage && !ParseJournal(stageText, stage, stageComplete)) stage.clear();
  int placed = 0, removed = 0;
  for (const JournalRecord& r : commit)
    if (r.What == JournalRecord::Kind::Step) FinishStep(r, log, placed);
  if (hasCommit)
    log(Es("Se terminó una instalación interrumpida: ") + std::to_string(placed) + " archivos puestos en su sitio");

  std::vector<std::string> folders{held.Path()};
  for (const auto* records : {&stage, &commit})
    for (const JournalRecord& r : *records)
      if (std::find(folders.begin(), folders.end(), r.FolderPath) == folders.end()) folders.push_back(r.FolderPath);
  for (const std::string& folder : folders) CleanFolder(folder, log, removed);
  if (hasCommit) held.Delete(kCommitJournalName);
  if (hasStage) held.Delete(kStageJournalName);
  held = os::Folder();  // a held folder cannot be removed on Windows
  // Without a commit the killed run's folders go again, the last created first.
  int folderCount = 0;
  if (!hasCommit)
    for (auto r = stage.rbegin(); r != stage.rend(); ++r)
      if (r->What == JournalRecord::Kind::Created && os::RemoveDir(r->FolderPath)) ++folderCount;
  if (!hasCommit && (hasStage || removed > 0))
    log(Es("Se deshizo una instalación interrumpida: ") + std::to_string(removed) + " archivos temporales y " +
        std::to_string(folderCount) + " carpetas borrados");
}

}  // namespace archive
