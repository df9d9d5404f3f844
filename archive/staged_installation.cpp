#include "archive/staged_installation.h"

#include <utility>

#include "archive/commit_journal.h"
#include "archive/exceptions.h"
#include "archive/messages.h"
#include "archive/pending_file.h"
#include "os/fs.h"
#include "os/random.h"
#include "os/system.h"
#include "os/text.h"

namespace archive {

namespace {

StagingFaultHook& FaultHook() {
  static StagingFaultHook hook;
  return hook;
}

constexpr uint32_t kAsideNameAttempts = 1000;
constexpr size_t kStepsBetweenCalls = 32;  // of Committing: a few milliseconds

}  // namespace

void SetStagingFaultHook(StagingFaultHook hook) { FaultHook() = std::move(hook); }

bool StagingStepAllowed(const std::string& step, const std::string& shownPath) {
  if (!FaultHook() || FaultHook()(step, shownPath)) return true;
  os::SetLastError(os::kErrorAccessDenied);
  return false;
}

StagedInstallation::StagedInstallation(std::string cannotCreateFile) : cannotCreateFile_(std::move(cannotCreateFile)) {}

StagedInstallation::~StagedInstallation() {
  if (!committed_) Discard();
}

void StagedInstallation::Start(std::shared_ptr<const os::Folder> root) {
  root_ = std::move(root);
  // Without a stage journal a killed run leaves its temporary files for the user; the
  // extraction itself needs none.
  if (!root_->CreateNew(kStageJournalName, stageJournal_, root_->Path() + kStageJournalName)) return;
  for (const std::string& path : created_) AppendStageRecord(JournalLine({JournalRecord::Kind::Created, path}));
}

void StagedInstallation::AppendStageRecord(const std::string& line) {
  // Not flushed: it serves a run that was killed, not one cut by a power failure (whose
  // temporary files the next run's look at the root still finds there).
  if (stageJournal_.IsOpen()) stageJournal_.Write(line.data(), line.size());
}

void StagedInstallation::FolderCreating(const std::string& path) {
  created_.push_back(path);
  AppendStageRecord(JournalLine({JournalRecord::Kind::Created, path}));
}

void StagedInstallation::UseFolder(const std::shared_ptr<const os::Folder>& folder) {
  if (usedFolders_.count(folder->Path())) return;
  AppendStageRecord(JournalLine({JournalRecord::Kind::Folder, folder->Path()}));
  // A volume is looked at once, before any file of this run is written on it. One whose
  // identity cannot be read gets its files flushed one by one.
  os::FileIdentity identity;
  bool eachFile = true;
  if (os::GetFileIdentity(folder->Path(), identity)) {
    auto [at, added] = volumes_.emplace(identity.Volume, nullptr);
    if (added && folder->CanFlushVolume()) at->second = folder;
    eachFile = at->second == nullptr;
  }
  usedFolders_.emplace(folder->Path(), eachFile);
}

bool StagedInstallation::FlushesEachFileIn(const os::Folder& folder) const {
  const auto at = usedFolders_.find(folder.Path());
  return at == usedFolders_.end() || at->second;
}

std::shared_ptr<const os::Folder> StagedInstallation::HeldFolder(const std::string& key) const {
  const auto at = heldFolders_.find(key);
  return at == heldFolders_.end() ? nullptr : at->second;
}

void StagedInstallation::KeepFolder(const std::string& key, std::shared_ptr<const os::Folder> folder) {
  heldFolders_[key] = std::move(folder);
}

void StagedInstallation::Add(const std::shared_ptr<const os::Folder>& folder, os::File file,
                             const std::string& tempName, const std::string& name, const std::string& entryName,
                             const std::string& shownPath, bool replaces) {
  StagedFile staged{folder, std::move(file), tempName, name, entryName, shownPath, replaces, ""};
  const auto [at, added] = index_.emplace(os::CaseFoldedName(folder->Path() + name), files_.size());
  if (added) {
    files_.push_back(std::move(staged));
    return;
  }
  StagedFile& earlier = files_[at->second];
  earlier.Held = os::File();  // closed before it is deleted
  earlier.Folder->SetAttributes(earlier.TempName, os::faNormal);
  earlier.Folder->Delete(earlier.TempName);
  earlier = std::move(staged);
}

void StagedInstallation::Tick(size_t step) {
  if (!committing_ || step % kStepsBetweenCalls != 0) return;
  // Nothing may stop the commit half-way: what the call throws is not its business.
  try {
    committing_();
  } catch (...) {
  }
}

void StagedInstallation::Commit(const std::function<void(const std::string&)>& log, std::function<void()> committing) {
  committing_ = std::move(committing);
  if (!files_.empty()) {
    // An extraction root that could not be held: the journal goes with the first file.
    if (!root_) root_ = files_.front().Folder;
    ChooseAsideNames();
    FlushStagedFiles();
    WriteCommitJournal();
    std::vector<Step> done;
    const size_t failed = TakeSteps(done);
    if (failed < files_.size()) {
      const uint32_t error = os::LastError();
      // An undo that fails leaves the journal and the staged files: the next run finishes
      // the commit.
      const bool undone = Undo(done);
      if (undone) root_->Delete(kCommitJournalName);
      os::SetLastError(error);
      Fail(files_[failed].EntryName, files_[failed].ShownPath, !undone);
    }
    committed_ = true;
    DeleteAsides(log);
    root_->Delete(kCommitJournalName);
  }
  committed_ = true;
  Finish();
}

void StagedInstallation::ChooseAsideNames() {
  // The targets as staging saw them, not looked at again: a file that came or went since
  // makes its rename fail (neither replaces), and the commit is undone. The names come
  // from the system's random source, as the staged ones: nobody reserves them ahead, and
  // one that happens to be taken fails the same way.
  std::set<std::string> chosen;  // in every folder: names are unique enough for that
  for (StagedFile& f : files_) {
    if (!f.Replaces) continue;
    for (uint32_t i = 0; i < kAsideNameAttempts && f.AsideName.empty(); ++i) {
      const std::string name = FormatText("~Quor-%x.old", {static_cast<int64_t>(os::Random64())});
      if (chosen.insert(name).second) f.AsideName = name;
    }
    if (f.AsideName.empty()) Fail(f.EntryName, f.ShownPath);
  }
}

void StagedInstallation::FlushStagedFiles() {
  for (const auto& [volume, folder] : volumes_)
    if (folder && !folder->FlushVolume()) Fail("", folder->Path());
  // On a volume that cannot be flushed at once: the files held since staging, together.
  std::vector<os::File*> held;
  std::vector<size_t> which;
  for (size_t i = 0; i < files_.size(); ++i) {
    if (!files_[i].Held.IsOpen() || !FlushesEachFileIn(*files_[i].Folder)) continue;
    held.push_back(&files_[i].Held);
    which.push_back(i);
  }
  const size_t failed = os::File::FlushAll(held, [this] { Tick(0); });
  if (failed < held.size()) Fail(files_[which[failed]].EntryName, files_[which[failed]].ShownPath);
}

void StagedInstallation::WriteCommitJournal() {
  const std::string shown = root_->Path() + kCommitJournalName;
  std::string text;
  for (const StagedFile& f : files_)
    text += JournalLine({JournalRecord::Kind::Step, f.Folder->Path(), f.TempName, f.Name, f.AsideName});
  text += JournalEndLine();
  PendingFile journal(*root_);
  if (!StagingStepAllowed("journal", shown) || !journal.Create(shown)) Fail("", shown);
  try {
    journal.File().Write(text.data(), text.size());
    journal.File().Flush();
  } catch (const Exception&) {
    Fail("", shown);
  }
  // The journal is in place, and its name durable, before the first file is.
  if (!journal.RenameOver(kCommitJournalName) || !root_->Flush()) Fail("", shown);
}

size_t StagedInstallation::TakeSteps(std::vector<Step>& done) {
  for (size_t i = 0; i < files_.size(); ++i) {
    Tick(i);
    StagedFile& f = files_[i];
    if (!f.AsideName.empty()) {
      if (!StagingStepAllowed("aside", f.ShownPath) || !f.Folder->Rename(f.Name, f.AsideName)) return i;
      done.push_back({i, true});
    }
    if (!StagingStepAllowed("place", f.ShownPath) || !f.Folder->CloseAndRename(f.Held, f.TempName, f.Name)) return i;
    done.push_back({i, false});
  }
  return files_.size();
}

bool StagedInstallation::Undo(const std::vector<Step>& done) {
  bool undone = true;
  for (auto step = done.rbegin(); step != done.rend(); ++step) {
    const StagedFile& f = files_[step->File];
    if (step->Aside)
      undone = f.Folder->Rename(f.AsideName, f.Name) && undone;
    else
      undone = f.Folder->Rename(f.Name, f.TempName) && undone;
  }
  return undone;
}

void StagedInstallation::DeleteAsides(const std::function<void(const std::string&)>& log) {
  for (size_t i = 0; i < files_.size(); ++i) {
    Tick(i);
    const StagedFile& f = files_[i];
    if (f.AsideName.empty()) continue;
    f.Folder->SetAttributes(f.AsideName, os::faNormal);
    if (StagingStepAllowed("delete", f.ShownPath) && f.Folder->Delete(f.AsideName)) continue;
    // A running program's library: it goes when the system next starts.
    const std::string path = f.Folder->Path() + f.AsideName;
    const bool atRestart = os::DeleteFileAtRestart(path);
    if (!log) continue;
    if (atRestart)
      log(Es("El archivo reemplazado ") + f.ShownPath + Es(" se borrará al reiniciar: ") + path);
    else
      log(Es("El archivo reemplazado ") + f.ShownPath + Es(" no se puede borrar: ") + path);
  }
}

void StagedInstallation::Finish() {
  committing_ = nullptr;
  files_.clear();
  heldFolders_.clear();
  index_.clear();
  if (stageJournal_.IsOpen()) {
    stageJournal_ = os::File();
    root_->Delete(kStageJournalName);
  }
  root_.reset();
}

void StagedInstallation::Discard() {
  if (committed_) return;
  for (StagedFile& f : files_) {
    f.Held = os::File();  // closed before it is deleted
    f.Folder->SetAttributes(f.TempName, os::faNormal);
    f.Folder->Delete(f.TempName);
  }
  Finish();
  // Only folders left empty: a folder of this run that someone else filled meanwhile stays.
  for (auto path = created_.rbegin(); path != created_.rend(); ++path) os::RemoveDir(*path);
  created_.clear();
  usedFolders_.clear();
  volumes_.clear();
}

void StagedInstallation::Fail(std::string entryName, std::string shownPath, bool keep) {
  failedEntry_ = std::move(entryName);
  if (keep) {
    committed_ = true;  // what is left is the next run's to finish
    stageJournal_ = os::File();
    files_.clear();
    heldFolders_.clear();
    root_.reset();
  } else {
    Discard();
  }
  throw EArchiverCannotCreate(FormatText(cannotCreateFile_, {shownPath}));
}

}  // namespace archive
