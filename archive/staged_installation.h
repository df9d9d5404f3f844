// An extraction's files, staged and then put in place together. Each file is written
// whole under a temporary name in its own folder and left there, closed and flushed; only
// when every file is ready does Commit move each replaced file aside to a name of its own
// and rename the new file to its name, under a commit journal (archive/commit_journal.h).
// A failing step undoes the steps before it in reverse order; whatever way a run ends
// without a commit, its staged files are deleted and the folders it created are removed
// (when empty): the earlier installation stays as it was.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "os/file.h"
#include "os/folder.h"

namespace archive {

// Test seam: called at each step of a staged file ("write" once its data is written,
// "close", "aside" and "place" in the commit, "delete" for a replaced file once the
// commit is complete, "journal" as the commit journal is written) with the file's shown
// path (the journal's own for "journal"). False fails the
// step as the system would fail it (access denied). None by default.
using StagingFaultHook = std::function<bool(const std::string& step, const std::string& shownPath)>;
void SetStagingFaultHook(StagingFaultHook hook);
// The hook's answer for a step (true without a hook).
bool StagingStepAllowed(const std::string& step, const std::string& shownPath);

class StagedInstallation {
 public:
  // CannotCreateFile: the text of a file that cannot be put in place ("%s": its path).
  explicit StagedInstallation(std::string cannotCreateFile);
  ~StagedInstallation();  // Discard, unless committed
  StagedInstallation(const StagedInstallation&) = delete;
  StagedInstallation& operator=(const StagedInstallation&) = delete;

  bool Started() const { return root_ != nullptr; }
  // The extraction root, held, where the journals are kept. The stage journal is created
  // there, with the folders made so far.
  void Start(std::shared_ptr<const os::Folder> root);
  // A folder about to be created (Path with its trailing backslash), the root's levels
  // included.
  void FolderCreating(const std::string& path);
  // A folder about to receive a staged file.
  void UseFolder(const std::shared_ptr<const os::Folder>& folder);
  // Whether a file staged in Folder (once used) must be flushed as it is closed: its
  // volume cannot be flushed at once at the commit.
  bool FlushesEachFileIn(const os::Folder& folder) const;
  // The folders held for the run by the name they were asked for (Key), so that a folder
  // met again is the one held (one handle a folder, however the entries alternate),
  // never walked to anew; nullptr for a name not held.
  std::shared_ptr<const os::Folder> HeldFolder(const std::string& key) const;
  void KeepFolder(const std::string& key, std::shared_ptr<const os::Folder> folder);
  // A complete file under TempName in Folder, for Name there: File holds it where the
  // system holds files to rename (os::Folder::kHoldsFilesToRename), else it is closed.
  // Replaces: a file of that name was there when it was staged. A file already staged
  // for the same name is deleted: the later entry wins, as it would written over.
  void Add(const std::shared_ptr<const os::Folder>& folder, os::File file, const std::string& tempName,
           const std::string& name, const std::string& entryName, const std::string& shownPath, bool replaces);
  size_t Count() const { return files_.size(); }

  // Puts every staged file in place (see above). On failure everything is as before the
  // run, and EArchiver is thrown with CannotCreateFile for the file whose step failed;
  // FailedEntry is then its entry name. Replaced files that cannot be deleted are left
  // for the next start and said to Log. Committing is called now and then on the way (a
  // window keeps answering); whatever it does or throws, the commit goes on.
  void Commit(const std::function<void(const std::string&)>& log, std::function<void()> committing = nullptr);
  const std::string& FailedEntry() const { return failedEntry_; }
  // Deletes the staged files and the folders this run created (only when empty); never
  // throws.
  void Discard();

 private:
  struct StagedFile {
    std::shared_ptr<const os::Folder> Folder;
    os::File Held;  // open until it is put in place, where the system holds such files
    std::string TempName, Name, EntryName, ShownPath;
    bool Replaces = false;
    std::string AsideName;
  };
  struct Step {
    size_t File;
    bool Aside;  // the old file moved aside; else the new one put in place
  };
  void AppendStageRecord(const std::string& line);
  void ChooseAsideNames();
  // Every staged file durable before the journal names it: one flush per volume where the
  // system allows it; elsewhere each file, held ones together, others as they were staged.
  void FlushStagedFiles();
  void WriteCommitJournal();
  // The renames in order; the index of the file whose step failed, else Count().
  size_t TakeSteps(std::vector<Step>& done);
  bool Undo(const std::vector<Step>& done);
  void DeleteAsides(const std::function<void(const std::string&)>& log);
  void Finish();
  // Committing, every kStepsBetweenCalls steps (Step counts them).
  void Tick(size_t step);
  // Discards the run (unless Keep) and throws the failure of the file ShownPath.
  [[noreturn]] void Fail(std::string entryName, std::string shownPath, bool keep = false);

  std::string cannotCreateFile_;
  std::shared_ptr<const os::Folder> root_;
  os::File stageJournal_;
  std::vector<std::string> created_;         // folders made by this run, in order
  std::map<std::string, bool> usedFolders_;  // folders that hold staged files: FlushesEachFileIn
  // Each volume staged on, with a folder there whose FlushVolume works (null where none).
  std::map<uint64_t, std::shared_ptr<const os::Folder>> volumes_;
  std::map<std::string, std::shared_ptr<const os::Folder>> heldFolders_;
  std::vector<StagedFile> files_;
  std::map<std::string, size_t> index_;  // a target's folded path: its file
  bool committed_ = false;               // or left to the next run's recovery
  std::string failedEntry_;
  std::function<void()> committing_;
};

}  // namespace archive
