// All or nothing: an extraction over an earlier installation leaves either the earlier
// tree or the complete new one, never a mix, and no temporary name or journal. Failures
// are injected at every step of every file (the staging seam), and the process is killed
// at every step and at moments chosen from a seed; the next run's recovery then finishes
// or undoes what it finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>

#ifdef __linux__
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#endif

#include "archive/commit_journal.h"
#include "archive/staged_installation.h"
#include "os/system.h"
#include "os/text.h"
#include "tests/unit/archive/hostile_fixture.h"
#include "tests/unit/archive/open_descriptors.h"

namespace {

using namespace archive_test;

// Every entry below a folder: a file's content and read-only bit, a folder's mark.
using Tree = std::map<std::string, std::string>;

Tree Snapshot(const std::string& root) {
  Tree tree;
  for (const std::string& name : ListTree(root)) {
    const std::string path = root + "\\" + name;
    tree[name] = name.back() == '\\'
                     ? "<carpeta>"
                     : ReadFile(path) + "|ro=" + std::to_string(os::GetAttributes(path) & os::faReadOnly);
  }
  return tree;
}

// The staging seam for a scope: counts every step and fails (or runs Hit at) the
// Index-th call of Step.
class StepFault {
 public:
  StepFault(std::string step = "", int index = -1, std::function<void()> hit = nullptr)
      : step_(std::move(step)), index_(index), hit_(std::move(hit)) {
    archive::SetStagingFaultHook([this](const std::string& step, const std::string&) {
      const int n = calls_[step]++;
      if (step != step_ || n != index_) return true;
      if (hit_) hit_();
      return false;
    });
  }
  ~StepFault() { archive::SetStagingFaultHook(nullptr); }
  StepFault(const StepFault&) = delete;
  StepFault& operator=(const StepFault&) = delete;
  int Calls(const std::string& step) const { return calls_.count(step) ? calls_.at(step) : 0; }

 private:
  std::string step_;
  int index_;
  std::function<void()> hit_;
  std::map<std::string, int> calls_;
};

struct Outcome {
  std::vector<std::string> Errors;
  std::vector<std::string> Log;
  bool Aborted = false;
  int Result = 0;
};

const char* const kVariants[] = {"plain", "solid", "segments"};

class AllOrNothing : public ::testing::Test {
 protected:
  // The files of the new version; the earlier one has three of them (one read-only), a
  // file of the user's own, and neither the folder "datos" nor "vacia".
  static FileContents NewFiles() {
    return {{"programa.exe", TextContent(3000, 1)},
            {"paquete.bpl", NoiseContent(2000, 2)},
            {"informes\\balance.rpt", TextContent(1500, 3)},
            {"informes\\nuevo.rpt", TextContent(500, 4)},
            {"datos\\estructura.dat", NoiseContent(2500, 5)}};
  }
  std::string Dest() const { return dir_ / "dest"; }

  void WritePackage(const std::string& variant) {
    testing_support::RemoveTree(dir_ / "paq");
    ASSERT_TRUE(os::CreateDir(dir_ / "paq"));
    package_ = dir_ / "paq\\PAQ.EXE";
    archive::ArchiveOptions options;
    options.BlockSize = 1024;
    options.Solid = std::string(variant) == "solid";
    if (std::string(variant) == "segments") options.SegmentSize = 4000;
    start_ = WriteFilesPackage(package_, NewFiles(), options);
  }

  void MakeOldTree() {
    testing_support::RemoveTree(Dest());
    ASSERT_TRUE(os::CreateDir(Dest()));
    ASSERT_TRUE(os::CreateDir(Dest() + "\\informes"));
    WriteFile(Dest() + "\\programa.exe", "programa 1");
    WriteFile(Dest() + "\\paquete.bpl", "paquete 1");
    ASSERT_TRUE(os::SetAttributes(Dest() + "\\paquete.bpl", os::faReadOnly));
    WriteFile(Dest() + "\\informes\\balance.rpt", "balance 1");
    WriteFile(Dest() + "\\propio.txt", "del usuario");
  }

  Tree OldTree() const {
    return {{"informes\\", "<carpeta>"},
            {"informes\\balance.rpt", "balance 1|ro=0"},
            {"paquete.bpl", "paquete 1|ro=1"},
            {"programa.exe", "programa 1|ro=0"},
            {"propio.txt", "del usuario|ro=0"}};
  }
  Tree NewTree() const {
    Tree tree{{"informes\\", "<carpeta>"}, {"datos\\", "<carpeta>"}, {"propio.txt", "del usuario|ro=0"}};
    for (const auto& [name, content] : NewFiles()) tree[name] = std::string(content.begin(), content.end()) + "|ro=0";
    return tree;
  }

  Outcome Extract(archive::TErrorAction action = archive::eaAbort, int cancelAtStep = -1,
                  std::function<void()> committing = nullptr) {
    Outcome outcome;
    archive::TExtractor x;
    x.SetFileName(package_);
    x.SetStartOffset(start_);
    x.SetExtractPath(Dest());
    x.SetRestoreAction(archive::raOverwrite);
    x.SetVerifyBeforeWriting(true);
    x.OnError = [&](archive::TObject*, const Exception& e, const archive::TFileEntry&, archive::TErrorAction& a) {
      outcome.Errors.push_back(e.Message);
      a = action;
    };
    x.OnStagingNote = [&](archive::TObject*, const std::string& line) { outcome.Log.push_back(line); };
    if (committing) x.OnCommitting = [&](archive::TObject*) { committing(); };
    int steps = 0;
    x.OnFileProgress = [&](archive::TObject*, int) {
      if (steps++ == cancelAtStep) x.RequestAbort();
    };
    try {
      x.Open();
      x.ExtractAll();
    } catch (const EAbort&) {
      outcome.Aborted = true;
    }
    outcome.Result = x.OperationResult();
    return outcome;
  }

  std::string CannotCreate(const std::string& path) {
    return archive::FormatText(messages_.Messages().CannotCreateFile, {path});
  }

  TempDir dir_;
  std::string package_;
  int64_t start_ = 0;
  archive::TExtractor messages_;
};

// A failure at any step of any file, before or during the commit, leaves the earlier
// tree byte for byte, its read-only bit included, and tells the failure as before.
TEST_F(AllOrNothing, AFailureAtAnyStepLeavesTheEarlierTree) {
  for (const char* variant : kVariants) {
    SCOPED_TRACE(variant);
    WritePackage(variant);
    MakeOldTree();
    int injected = 0;
    std::map<std::string, int> counts;
    {
      StepFault counting;
      const Outcome clean = Extract();
      ASSERT_EQ(clean.Result, 1) << (clean.Errors.empty() ? "" : clean.Errors[0]);
      for (const char* step : {"write", "close", "journal", "aside", "place", "delete"})
        counts[step] = counting.Calls(step);
    }
    EXPECT_EQ(Snapshot(Dest()), NewTree());
    EXPECT_EQ(counts, (std::map<std::string, int>{
                          {"write", 5}, {"close", 5}, {"journal", 1}, {"aside", 3}, {"place", 5}, {"delete", 3}}));
    for (const char* step : {"write", "close", "journal", "aside", "place"}) {
      for (int k = 0; k < counts[step]; ++k) {
        SCOPED_TRACE(std::string(step) + " #" + std::to_string(k));
        MakeOldTree();
        StepFault fault(step, k);
        const Outcome outcome = Extract();
        ++injected;
        EXPECT_TRUE(outcome.Aborted);
        EXPECT_EQ(outcome.Result, -1);
        ASSERT_EQ(outcome.Errors.size(), 1u);
        const std::string& text = outcome.Errors[0];
        if (std::string(step) == "write" || std::string(step) == "close")
          EXPECT_EQ(text.rfind(os::SysErrorMessage(os::kErrorAccessDenied) + " (" + Dest() + "\\", 0), 0u) << text;
        else
          EXPECT_EQ(text.rfind(CannotCreate(Dest() + "\\"), 0), 0u) << text;
        EXPECT_EQ(Snapshot(Dest()), OldTree());
      }
    }
    EXPECT_EQ(injected, 19);
  }
}

// Cancel at every progress step: the earlier tree; after the last step, the new one.
TEST_F(AllOrNothing, ACancelAtAnyStepLeavesTheEarlierTree) {
  for (const char* variant : kVariants) {
    SCOPED_TRACE(variant);
    WritePackage(variant);
    int completed = 0;
    for (int step = 0; step < 100 && completed == 0; ++step) {
      SCOPED_TRACE("cancel at step " + std::to_string(step));
      MakeOldTree();
      const Outcome outcome = Extract(archive::eaAbort, step);
      if (outcome.Result == 1) {
        ++completed;
        EXPECT_EQ(Snapshot(Dest()), NewTree());
        EXPECT_GT(step, 5) << "a step for every block";
        continue;
      }
      EXPECT_TRUE(outcome.Aborted);
      EXPECT_EQ(outcome.Result, -2);
      EXPECT_TRUE(outcome.Errors.empty());
      EXPECT_EQ(Snapshot(Dest()), OldTree());
    }
    EXPECT_EQ(completed, 1);
  }
}

// With eaContinue the user chose to go on without a failing file: the others are put in
// place together, the failing one's earlier file stays.
TEST_F(AllOrNothing, GoingOnPastAFailureCommitsTheOthers) {
  WritePackage("plain");
  MakeOldTree();
  StepFault fault("write", 1);  // paquete.bpl
  const Outcome outcome = Extract(archive::eaContinue);
  EXPECT_EQ(outcome.Result, 1);
  EXPECT_EQ(outcome.Errors.size(), 1u);
  Tree expected = NewTree();
  expected["paquete.bpl"] = "paquete 1|ro=1";
  EXPECT_EQ(Snapshot(Dest()), expected);
}

// A replaced file that cannot be deleted after the commit (a running program's library on
// Windows) is left for the system's next start, and said; the installation is the new one.
TEST_F(AllOrNothing, AReplacedFileThatCannotGoIsSaid) {
  WritePackage("plain");
  MakeOldTree();
  StepFault fault("delete", 0);
  const Outcome outcome = Extract();
  EXPECT_EQ(outcome.Result, 1);
  ASSERT_EQ(outcome.Log.size(), 1u);
  EXPECT_EQ(outcome.Log[0].rfind(Es("El archivo reemplazado ") + Dest() + "\\programa.exe", 0), 0u) << outcome.Log[0];
  Tree tree = Snapshot(Dest());
  size_t left = 0;
  for (auto it = tree.begin(); it != tree.end();) {
    if (archive::IsOwnTemporaryName(it->first)) {
      EXPECT_EQ(it->second, "programa 1|ro=0");
      ++left;
      it = tree.erase(it);
    } else {
      ++it;
    }
  }
  EXPECT_EQ(left, 1u);
  EXPECT_EQ(tree, NewTree());
}

// The commit trusts what staging saw of each target, and its renames never replace: a
// target that came, went or turned into a folder since then makes it fail and undo.
TEST_F(AllOrNothing, ATargetChangedBeforeTheCommitUndoesIt) {
  struct Case {
    const char* Name;
    std::function<void(const std::string& dest)> Change;
    Tree Expected;
  };
  Tree came = OldTree(), went = OldTree(), folder = OldTree();
  came["informes\\nuevo.rpt"] = "de otro|ro=0";
  went.erase("programa.exe");
  folder.erase("programa.exe");
  folder["programa.exe\\"] = "<carpeta>";
  const Case cases[] = {
      {"came", [](const std::string& d) { WriteFile(d + "\\informes\\nuevo.rpt", "de otro"); }, came},
      {"went", [](const std::string& d) { ASSERT_TRUE(os::DeleteFile(d + "\\programa.exe")); }, went},
      {"folder",
       [](const std::string& d) {
         ASSERT_TRUE(os::DeleteFile(d + "\\programa.exe"));
         ASSERT_TRUE(os::CreateDir(d + "\\programa.exe"));
       },
       folder},
  };
  WritePackage("plain");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    MakeOldTree();
    archive::SetStagingFaultHook([&](const std::string& step, const std::string&) {
      if (step == "journal") c.Change(Dest());
      return true;
    });
    const Outcome outcome = Extract();
    archive::SetStagingFaultHook(nullptr);
    EXPECT_EQ(outcome.Result, -1);
    ASSERT_EQ(outcome.Errors.size(), 1u);
    EXPECT_EQ(outcome.Errors[0].rfind(CannotCreate(Dest() + "\\"), 0), 0u) << outcome.Errors[0];
    EXPECT_EQ(Snapshot(Dest()), c.Expected);
  }
}

// The commit tells its way (a window paints meanwhile), and what the handler throws does
// not stop it half-way.
TEST_F(AllOrNothing, TheCommitTellsItsWayAndCannotBeStopped) {
  WritePackage("plain");
  MakeOldTree();
  int calls = 0;
  const Outcome outcome = Extract(archive::eaAbort, -1, [&] {
    ++calls;
    throw EAbort();
  });
  EXPECT_EQ(outcome.Result, 1);
  EXPECT_GE(calls, 2) << "the renames and the deletes of the replaced files";
  EXPECT_EQ(Snapshot(Dest()), NewTree());
}

// A folder of the extraction that it did not create is never removed, even empty; the
// ones it created are, and only those.
TEST_F(AllOrNothing, OnlyTheFoldersItCreatedAreRemoved) {
  WritePackage("plain");
  MakeOldTree();
  ASSERT_TRUE(os::CreateDir(Dest() + "\\datos"));  // the user's, empty
  {
    StepFault fault("place", 4);
    EXPECT_EQ(Extract().Result, -1);
  }
  Tree expected = OldTree();
  expected["datos\\"] = "<carpeta>";
  EXPECT_EQ(Snapshot(Dest()), expected);
  // The extraction root itself, created by the run, goes too.
  testing_support::RemoveTree(Dest());
  StepFault fault("place", 0);
  EXPECT_EQ(Extract().Result, -1);
  EXPECT_FALSE(os::EntryExists(Dest()));
}

#ifdef __linux__
// Staged files keep their folders held until the commit: entries that alternate between
// two folders hold two, not one a file.
TEST_F(AllOrNothing, AlternatingFoldersAreHeldOnceEach) {
  FileContents files;
  for (int i = 0; i < 60; ++i) files.push_back({std::string(i % 2 ? "b\\" : "a\\") + std::to_string(i), Bytes("x")});
  package_ = dir_ / "ALTERNA.EXE";
  start_ = WriteFilesPackage(package_, files);
  const size_t before = OpenDescriptors();
  size_t most = 0;
  archive::TExtractor x;
  x.SetFileName(package_);
  x.SetExtractPath(Dest());
  x.SetRestoreAction(archive::raOverwrite);
  x.OnFileExtracted = [&](archive::TObject*, const archive::TFileEntry&, const std::string&) {
    most = std::max(most, OpenDescriptors());
  };
  x.Open();
  x.ExtractAll();
  EXPECT_EQ(x.OperationResult(), 1);
  EXPECT_LT(most, before + 10) << "a descriptor a staged file";
  EXPECT_EQ(ListTree(Dest()).size(), 62u);
}

class KilledRun : public AllOrNothing {
 protected:
  // The extraction in a child process, SetUp run there first; its wait status.
  int InChild(const std::function<void()>& setUp) {
    const pid_t pid = fork();
    if (pid == 0) {
      setUp();
      Extract();
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }

  // The child killed; the next run's recovery must leave Expected (old or new, either
  // when empty), with nothing of the product's own left.
  void ExpectRecovered(const std::vector<Tree>& expected, bool saysSo) {
    std::vector<std::string> log;
    archive::RecoverUnfinishedExtraction(Dest(), [&](const std::string& line) { log.push_back(line); });
    const Tree tree = Snapshot(Dest());
    EXPECT_TRUE(std::find(expected.begin(), expected.end(), tree) != expected.end())
        << "a mix: " << ::testing::PrintToString(tree);
    if (saysSo) {
      EXPECT_FALSE(log.empty());
    }
  }
};

// SIGKILL at every step of every file: killed before the commit journal is written, the
// recovery restores the earlier tree; after it, the new one.
TEST_F(KilledRun, AtEveryStepTheNextRunFinishesOrUndoes) {
  WritePackage("segments");
  const std::map<std::string, int> counts{{"write", 5}, {"close", 5}, {"journal", 1},
                                          {"aside", 3}, {"place", 5}, {"delete", 3}};
  for (const auto& [step, count] : counts) {
    for (int k = 0; k < count; ++k) {
      SCOPED_TRACE(step + " #" + std::to_string(k));
      MakeOldTree();
      const int status = InChild([step = step, k = k] {
        archive::SetStagingFaultHook([step, k, n = 0](const std::string& s, const std::string&) mutable {
          if (s == step && n++ == k) raise(SIGKILL);
          return true;
        });
      });
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
      const bool committing = step == "aside" || step == "place" || step == "delete";
      ExpectRecovered({committing ? NewTree() : OldTree()}, true);
    }
  }
  // The run after a recovery installs as any other.
  const Outcome next = Extract();
  EXPECT_EQ(next.Result, 1);
  EXPECT_EQ(Snapshot(Dest()), NewTree());
}

// SIGKILL from outside at moments chosen from a seed (QUOR_KILL_SEED to repeat a run),
// between the steps too: old or new after the recovery.
TEST_F(KilledRun, AtMomentsFromASeed) {
  uint32_t seed = std::random_device{}();
  if (const char* s = std::getenv("QUOR_KILL_SEED")) seed = static_cast<uint32_t>(std::strtoul(s, nullptr, 10));
  SCOPED_TRACE("QUOR_KILL_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  WritePackage("plain");
  // How long a whole run takes, to spread the kills over it.
  MakeOldTree();
  timespec t0{}, t1{};
  clock_gettime(CLOCK_MONOTONIC, &t0);
  ASSERT_EQ(InChild([] {}), 0);
  clock_gettime(CLOCK_MONOTONIC, &t1);
  const int64_t micros = (t1.tv_sec - t0.tv_sec) * 1000000 + (t1.tv_nsec - t0.tv_nsec) / 1000;
  for (int i = 0; i < 40; ++i) {
    MakeOldTree();
    const int64_t at = std::uniform_int_distribution<int64_t>(0, micros + micros / 5)(random);
    SCOPED_TRACE("kill after " + std::to_string(at) + " of " + std::to_string(micros) + " us");
    const pid_t pid = fork();
    if (pid == 0) {
      Extract();
      _exit(0);
    }
    usleep(static_cast<useconds_t>(at));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ExpectRecovered({OldTree(), NewTree()}, false);
  }
}
#endif

// The journal's lines: what one writes the other reads, and nothing else is taken.
TEST(CommitJournal, RecordsReadBackAndStrangeTextIsRefused) {
  using K = archive::JournalRecord::Kind;
  const std::vector<archive::JournalRecord> records{
      {K::Created, "C:\\QUOR\\RURAR\\", "", "", ""},
      {K::Folder, "C:\\QUOR\\RURAR\\", "", "", ""},
      {K::Step, "C:\\QUOR\\RURAR\\", "~Quor-1a.tmp", "RURAR.EXE", "~Quor-2b.old"},
      {K::Step, "C:\\QUOR\\RURAR\\", "~Quor-1c.tmp", "NUEVO.BPL", ""}};
  std::string text;
  for (const auto& r : records) text += archive::JournalLine(r);
  std::vector<archive::JournalRecord> back;
  bool complete = true;
  ASSERT_TRUE(archive::ParseJournal(text, back, complete));
  EXPECT_FALSE(complete);
  ASSERT_EQ(back.size(), records.size());
  for (size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(back[i].What, records[i].What);
    EXPECT_EQ(back[i].FolderPath + back[i].TempName + back[i].Name + back[i].AsideName,
              records[i].FolderPath + records[i].TempName + records[i].Name + records[i].AsideName);
  }
  ASSERT_TRUE(archive::ParseJournal(text + archive::JournalEndLine(), back, complete));
  EXPECT_TRUE(complete);
  // A stage journal cut in the middle of a line keeps the lines before it.
  ASSERT_TRUE(archive::ParseJournal(text + "D\tC:\\QU", back, complete));
  EXPECT_EQ(back.size(), records.size());
  const char* const refused[] = {
      "F\tC:\\A\\\tRURAR.EXE\tRURAR.EXE\t\n",              // a staged name not of the product's pattern
      "F\tC:\\A\\\t~Quor-1.tmp\t..\\X\t\n",                // a target that leaves its folder
      "F\tC:\\A\\\t~Quor-1.tmp\tX\t~Quor-2.old\textra\n",  // a field too many
      "D\tC:\\A\n",                                        // a folder without its backslash
      "END\nD\tC:\\A\\\n",                                 // something after the end
      "X\tC:\\A\\\n",
  };
  for (const char* line : refused) EXPECT_FALSE(archive::ParseJournal(line, back, complete)) << line;
  // The product's own temporary names, and no others.
  EXPECT_TRUE(archive::IsOwnTemporaryName("~Quor-1f3a.tmp"));
  EXPECT_TRUE(archive::IsOwnTemporaryName("~Quor-00ff.old"));
  for (const char* name : {"~Quor-.tmp", "~Quor-12.txt", "~Quor-zz.tmp", "~Archiv-12.tmp", "~Quor-commit.journal"})
    EXPECT_FALSE(archive::IsOwnTemporaryName(name)) << name;
}

}  // namespace
