// The destination as the extractor writes into it: a read-only file with another name, and
// temporary names planted ahead. (A folder swapped for a link mid-extraction: the hostile
// destination table natively, win_archive_folder_swap under Wine.)
#ifdef _WIN32
#include <windows.h>

#include "os/win32/wide.h"
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "archive/messages.h"
#include "os/fs.h"
#include "os/system.h"
#include "tests/unit/archive/hostile_fixture.h"

namespace {

using namespace archive_test;

#ifndef _WIN32
std::string Native(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}
#endif

struct Extraction {
  std::vector<std::string> Errors;
  int Result = 0;
};

// Every entry of Package extracted below Dest, errors answered by going on.
Extraction Extract(const std::string& package, const std::string& dest) {
  Extraction run;
  archive::TExtractor x;
  x.SetFileName(package);
  x.SetExtractPath(dest);
  x.SetRestoreAction(archive::raOverwrite);
  run.Errors = ExtractGoingOn(x);
  run.Result = x.OperationResult();
  return run;
}

// Read-only here is the Windows attribute, the mode without write bits: the tests run as
// root, whom modes never stop.
TEST(DestinationLinks, ReadOnlyFileWithAnotherNameIsNeitherChangedNorReplaced) {
  TempDir dir;
  WritePackage(dir / "PAQ.EXE", {{"a.bin", "nuevo"}, {"b.bin", "nuevo"}});
  ASSERT_TRUE(os::CreateDir(dir / "dest"));
  WriteFile(dir / "victima.bin", "victima");
  ASSERT_TRUE(os::SetAttributes(dir / "victima.bin", os::faReadOnly));
#ifdef _WIN32
  if (!CreateHardLinkW(os::win32::Wide(dir / "dest\\a.bin").c_str(), os::win32::Wide(dir / "victima.bin").c_str(),
                       nullptr))
    GTEST_SKIP() << "this Wine makes no hard links (error " << GetLastError() << ")";
#else
  ASSERT_EQ(link(Native(dir / "victima.bin").c_str(), Native(dir / "dest\\a.bin").c_str()), 0);
  struct stat before {};
  ASSERT_EQ(stat(Native(dir / "victima.bin").c_str(), &before), 0);
#endif

  const Extraction run = Extract(dir / "PAQ.EXE", dir / "dest");
  archive::TExtractor messages;
  EXPECT_EQ(run.Errors,
            std::vector<std::string>{archive::FormatText(messages.Messages().CannotCreateFile, {dir / "dest\\a.bin"})});
  EXPECT_EQ(ReadFile(dir / "victima.bin"), "victima");
  EXPECT_EQ(ReadFile(dir / "dest\\a.bin"), "victima");
  EXPECT_NE(os::GetAttributes(dir / "victima.bin") & os::faReadOnly, 0u);
  EXPECT_EQ(ReadFile(dir / "dest\\b.bin"), "nuevo");
  for (const std::string& name : ListTree(dir / "dest")) EXPECT_EQ(name.find('~'), std::string::npos) << name;
#ifndef _WIN32
  struct stat after {};
  ASSERT_EQ(stat(Native(dir / "victima.bin").c_str(), &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_nlink, 2u);
#endif
}

// The temporary folder of this process, for the life of the object.
class TempFolderAt {
 public:
  explicit TempFolderAt(const std::string& folder) {
#ifdef _WIN32
    wchar_t old[MAX_PATH + 1];
    const DWORD n = GetEnvironmentVariableW(L"TMP", old, MAX_PATH + 1);
    had_ = n > 0 && n <= MAX_PATH;
    if (had_) old_.assign(old, n);
    SetEnvironmentVariableW(L"TMP", os::win32::Wide(folder).c_str());
#else
    const char* old = std::getenv("TMPDIR");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TMPDIR", Native(folder).c_str(), 1);
#endif
  }
  ~TempFolderAt() {
#ifdef _WIN32
    SetEnvironmentVariableW(L"TMP", had_ ? old_.c_str() : nullptr);
#else
    if (had_)
      setenv("TMPDIR", old_.c_str(), 1);
    else
      unsetenv("TMPDIR");
#endif
  }

 private:
  bool had_ = false;
#ifdef _WIN32
  std::wstring old_;
#else
  std::string old_;
#endif
};

// Plants the names the clock would give for the ticks From..To: the solid archive's in
// Temp, and the extraction's in Dest.
void PlantClockNames(const std::string& dest, const std::string& temp, uint32_t from, uint32_t to) {
  for (uint32_t tick = from; tick <= to; ++tick) {
    WriteFile(archive::FormatText(temp + "\\~Archiv-%x.tmp", {int64_t{tick}}), "");
    if (!dest.empty()) WriteFile(archive::FormatText(dest + "\\~Quor-%x.tmp", {int64_t{tick}}), "");
  }
}

// Names from the clock can be taken ahead: every name the tick count would give while the
// extraction runs is planted in the temporary folder.
TEST(TempNames, PlantedClockNamesDoNotStopTheExtraction) {
  TempDir dir;
  archive::ArchiveOptions options;
  options.Solid = true;
  WritePackage(dir / "PAQ.EXE", {{"a.txt", "uno"}, {"b.txt", "dos"}}, options);
  for (const char* folder : {"dest", "temp", "probe1", "probe2"}) ASSERT_TRUE(os::CreateDir(dir / folder));
  TempFolderAt temp(dir / "temp");
  ASSERT_EQ(os::TempFolder(), dir / "temp\\");

  // The window covers a thousand names tried at the run's start and the run itself. It
  // begins once planting it is done: planting is timed first on folders of the same size
  // (under Wine each new name is looked for in the whole folder, so it takes seconds).
  constexpr uint32_t kWindow = 1500;
  const uint32_t probe = os::TickCount();
  PlantClockNames(dir / "probe1", dir / "probe2", 0, kWindow);
  const uint32_t planting = os::TickCount() - probe;
  const uint32_t start = os::TickCount() + planting * 2 + 200;
  // Names of the product's own pattern in the destination are what a killed run leaves, and
  // the extraction removes them before it stages anything: only the solid archive's
  // temporary folder is planted.
  PlantClockNames("", dir / "temp", start, start + kWindow);
  ASSERT_LT(os::TickCount(), start) << "the planting took longer than its probe";
  while (os::TickCount() < start) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const Extraction run = Extract(dir / "PAQ.EXE", dir / "dest");
  ASSERT_LE(os::TickCount() + 1001, start + kWindow) << "the planted names did not cover the extraction";

  EXPECT_EQ(run.Errors, std::vector<std::string>());
  EXPECT_EQ(run.Result, 1);
  EXPECT_EQ(ReadFile(dir / "dest\\a.txt"), "uno");
  EXPECT_EQ(ReadFile(dir / "dest\\b.txt"), "dos");
  EXPECT_EQ(ListTree(dir / "dest").size(), 2u) << "the two files, nothing else";
  EXPECT_EQ(ListTree(dir / "temp").size(), kWindow + 1) << "the solid archive's temporary file is gone";
}

}  // namespace
