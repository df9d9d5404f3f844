// The destination as the extractor holds it: a folder swapped for a link while the files
// are written, a read-only file with another name, and temporary names planted ahead.
#ifdef _WIN32
#include <windows.h>

#include "os/win32/wide.h"
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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

// Every entry of Package extracted below Dest, errors answered by going on; Event runs
// on each entry's OnExtractFile with the entry's index.
Extraction Extract(const std::string& package, const std::string& dest, const std::function<void(int)>& event = {}) {
  Extraction run;
  archive::TExtractor x;
  x.SetFileName(package);
  x.SetExtractPath(dest);
  x.SetRestoreAction(archive::raOverwrite);
  int index = 0;
  x.OnExtractFile = [&](archive::TObject*, const archive::TFileEntry&, std::string&, bool&) {
    if (event) event(index);
    ++index;
  };
  run.Errors = ExtractGoingOn(x);
  run.Result = x.OperationResult();
  return run;
}

TEST(HeldFolder, SwappedForALinkWhileExtractingNeverSendsFilesThroughIt) {
#ifdef _WIN32
  GTEST_SKIP() << "Wine cannot make links: win_archive_folder_swap swaps the folder from outside";
#else
  // The link replaces a\b as its fifth file is announced. All in a\b: the folder held
  // takes the rest. Another folder after the sixth: a\b is walked again, and the link
  // refused.
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::vector<std::string> refused;  // the entries that fail, as their folder is a link
  };
  std::vector<std::string> allInB, interleaved;
  for (int i = 0; i < 12; ++i) allInB.push_back("a\\b\\f" + std::to_string(i) + ".txt");
  interleaved = allInB;
  interleaved.insert(interleaved.begin() + 6, "a\\c.txt");
  const Case cases[] = {{"the held folder", allInB, {}},
                        {"walked again", interleaved, {allInB.begin() + 6, allInB.end()}}};
  for (const Case& c : cases) {
    TempDir dir;
    std::vector<std::pair<std::string, std::string> > files;
    for (const std::string& name : c.names) files.push_back({name, "contenido " + name});
    WritePackage(dir / "PAQ.EXE", files);
    ASSERT_TRUE(os::CreateDir(dir / "fuera"));
    const std::string dest = dir / "dest";
    const Extraction run = Extract(dir / "PAQ.EXE", dest, [&](int index) {
      if (index != 4) return;
      ASSERT_EQ(std::rename(Native(dest + "\\a\\b").c_str(), Native(dest + "\\a\\tenida").c_str()), 0);
      ASSERT_EQ(symlink(Native(dir / "fuera").c_str(), Native(dest + "\\a\\b").c_str()), 0);
    });

    EXPECT_EQ(ListTree(dir / "fuera"), std::set<std::string>()) << c.what;
    archive::TExtractor messages;
    std::vector<std::string> expectedErrors;
    for (const std::string& name : c.names) {
      const bool refused = std::find(c.refused.begin(), c.refused.end(), name) != c.refused.end();
      std::string held = name;
      if (held.rfind("a\\b\\", 0) == 0) held.replace(0, 4, "a\\tenida\\");
      if (refused) {
        expectedErrors.push_back(messages.Messages().CannotCreateDir + " " + dest + "\\a\\b\\");
        EXPECT_EQ(ReadFile(dest + "\\" + held), "<cannot open>") << c.what << ": " << name;
      } else {
        EXPECT_EQ(ReadFile(dest + "\\" + held), "contenido " + name) << c.what << ": " << name;
      }
    }
    EXPECT_EQ(run.Errors, expectedErrors) << c.what;
    ASSERT_EQ(unlink(Native(dest + "\\a\\b").c_str()), 0);
  }
#endif
}

// Read-only here is the Windows attribute, the mode without write bits: the tests run as
// root, whom modes never stop.
TEST(HeldFolder, ReadOnlyFileWithAnotherNameIsNeitherChangedNorReplaced) {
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

// Names from the clock can be taken ahead: every name the tick count would give while
// the extraction runs is planted, in the destination and in the temporary folder.
TEST(TempNames, PlantedClockNamesDoNotStopTheExtraction) {
  TempDir dir;
  archive::ArchiveOptions options;
  options.Solid = true;
  WritePackage(dir / "PAQ.EXE", {{"a.txt", "uno"}, {"b.txt", "dos"}}, options);
  ASSERT_TRUE(os::CreateDir(dir / "dest"));
  ASSERT_TRUE(os::CreateDir(dir / "temp"));
  TempFolderAt temp(dir / "temp");
  ASSERT_EQ(os::TempFolder(), dir / "temp\\");

  constexpr uint32_t kPlanted = 8000;
  const uint32_t start = os::TickCount();
  for (uint32_t tick = start; tick <= start + kPlanted; ++tick) {
    WriteFile(archive::FormatText(dir / "dest\\~Quor-%x.tmp", {int64_t{tick}}), "");
    WriteFile(archive::FormatText(dir / "temp\\~Archiv-%x.tmp", {int64_t{tick}}), "");
  }
  const Extraction run = Extract(dir / "PAQ.EXE", dir / "dest");
  // Names up to a thousand ticks on were tried from the last file's start.
  ASSERT_LE(os::TickCount() + 1001, start + kPlanted) << "the planting did not cover the extraction";

  EXPECT_EQ(run.Errors, std::vector<std::string>());
  EXPECT_EQ(run.Result, 1);
  EXPECT_EQ(ReadFile(dir / "dest\\a.txt"), "uno");
  EXPECT_EQ(ReadFile(dir / "dest\\b.txt"), "dos");
  EXPECT_EQ(ListTree(dir / "dest").size(), kPlanted + 3) << "the two files and the planted names, nothing else";
  EXPECT_EQ(ListTree(dir / "temp").size(), kPlanted + 1) << "the solid archive's temporary file is gone";
}

}  // namespace
