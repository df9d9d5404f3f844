// An interrupt (SIGINT, as Ctrl-C sends it) while build or extract runs: the engine's
// abort, "Operación cancelada", exit code 130, and nothing half-written under a final
// name (no package, no segment, no extracted file, no temporary file left behind).
#include <algorithm>
#include <csignal>
#include <map>

#include "os/fs.h"
#include "tests/unit/quorpack/quorpack_fixture.h"
#include "tools/quorpack/interrupt.h"

namespace {

using namespace quorpack_test;

// The error stream of a console whose user presses Ctrl-C once the progress bar has been
// drawn Count times with a label that contains Label: the signal arrives mid-run.
class InterruptingBuf : public std::stringbuf {
 public:
  InterruptingBuf(int count, std::string label) : left_(count), label_(std::move(label)) {}

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const std::string text(s, static_cast<size_t>(n));
    if (text.find(label_) != std::string::npos && left_ > 0 && --left_ == 0) std::raise(SIGINT);
    return std::stringbuf::xsputn(s, n);
  }

 private:
  int left_;
  std::string label_;
};

// Every file below a folder with its size (folders as "name\").
std::map<std::string, int64_t> Tree(const std::string& folder, const std::string& prefix = "") {
  std::map<std::string, int64_t> files;
  os::Finder finder(folder + "\\*");
  os::FindData found;
  while (finder.Next(found)) {
    if (found.Attributes & os::faDirectory) {
      files[prefix + found.Name + "\\"] = 0;
      for (const auto& entry : Tree(folder + "\\" + found.Name, prefix + found.Name + "\\")) files.insert(entry);
    } else {
      files[prefix + found.Name] = found.Size;
    }
  }
  return files;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

struct InterruptedRun {
  int Code;
  std::string Err;
};

InterruptedRun RunInterrupted(CommandRunner command, const std::vector<std::string>& args, int count,
                              const char* label) {
  ClearInterrupted();
  CatchInterrupts();
  InterruptingBuf buffer(count, label);
  std::ostream err(&buffer);
  std::ostringstream out;
  ScriptedTerminal terminal;
  CommandIO io{out, err, terminal, true};
  const int code = command(args, io);
  const bool interrupted = Interrupted();
  ClearInterrupted();
  std::signal(SIGINT, SIG_DFL);
  EXPECT_TRUE(interrupted) << "the signal arrived";
  return {code, buffer.str()};
}

class Interrupt : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX signals; on Windows the console's control events take their place";
#endif
    ASSERT_TRUE(os::CreateDir(dir_ / "src"));
    ASSERT_TRUE(os::CreateDir(dir_ / "out"));
    WriteFile(dir_ / "src\\a.txt", "primero");
    WriteFile(dir_ / "src\\grande.bin", AsString(NoiseContent(3 << 20, 9)));  // 48 blocks
    WriteStub(dir_ / "instalar.exe");
  }
  TempDir dir_;
};

TEST_F(Interrupt, BuildLeavesTheEarlierPackageAndNoTemporaryFile) {
  struct PackageForm {
    const char* Name;
    std::vector<std::string> Options;
  };
  const PackageForm forms[] = {{"plain", {}}, {"split", {"--segment-size", "1M"}}, {"solid", {"--solid"}}};
  for (const PackageForm& form : forms) {
    SCOPED_TRACE(form.Name);
    std::vector<std::string> args = {"--stub", dir_ / "instalar.exe", "--out", dir_ / "out\\P-2.EXE"};
    args.insert(args.end(), form.Options.begin(), form.Options.end());
    args.push_back(dir_ / "src");
    WriteFile(dir_ / "out\\P-2.EXE", "el paquete anterior");
    const auto before = Tree(dir_ / "out");

    const InterruptedRun run = RunInterrupted(RunBuild, args, 10, "grande.bin");
    EXPECT_EQ(run.Code, kExitInterrupted);
    EXPECT_TRUE(EndsWith(run.Err, "\r\x1b[K" + Line(Es("Operación cancelada")))) << run.Err;
    EXPECT_EQ(Tree(dir_ / "out"), before);
  }
}

TEST_F(Interrupt, ExtractLeavesNoPieceOfAFile) {
  ASSERT_EQ(Invoke(RunBuild, {"--stub", dir_ / "instalar.exe", "--out", dir_ / "P.EXE", dir_ / "src"}).Code, 0);
  // While every block is checked first (one redraw a file), then while the large file is
  // written (a redraw a block).
  const std::pair<const char*, int> phases[] = {{"Verificando grande.bin", 1}, {"Extrayendo grande.bin", 10}};
  for (const auto& [phase, redraws] : phases) {
    SCOPED_TRACE(phase);
    TempDir out;
    const InterruptedRun run = RunInterrupted(RunExtract, {dir_ / "P.EXE", "--out", out.Path()}, redraws, phase);
    EXPECT_EQ(run.Code, kExitInterrupted);
    EXPECT_TRUE(EndsWith(run.Err, "\r\x1b[K" + Line(Es("Operación cancelada")))) << run.Err;
    EXPECT_EQ(Tree(out.Path()), (std::map<std::string, int64_t>{}));
    // Nothing under --out changes: the file written before was only staged.
    WriteFile(out / "a.txt", "anterior");
    const InterruptedRun again = RunInterrupted(RunExtract, {dir_ / "P.EXE", "--out", out.Path()}, redraws, phase);
    EXPECT_EQ(again.Code, kExitInterrupted);
    EXPECT_EQ(Tree(out.Path()), (std::map<std::string, int64_t>{{"a.txt", 8}}));
  }
}

TEST_F(Interrupt, TheWholeCommandLineEndsWith130) {
  ClearInterrupted();
  CatchInterrupts();
  std::raise(SIGINT);  // before the command reads anything: the first step stops it
  std::ostringstream out, err;
  ScriptedTerminal terminal;
  CommandIO io{out, err, terminal, false};
  EXPECT_EQ(RunQuorpackUtf8({"build", "--stub", dir_ / "instalar.exe", "-o", dir_ / "Q.EXE", dir_ / "src"}, io),
            kExitInterrupted);
  EXPECT_EQ(err.str(), Line(Es("Operación cancelada")));
  EXPECT_FALSE(os::FileExists(dir_ / "Q.EXE"));
  ClearInterrupted();
  std::signal(SIGINT, SIG_DFL);
}

}  // namespace
