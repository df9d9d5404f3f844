#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "env/path_display.h"
#include "os/path.h"

namespace {

// Too wide for the first Steps measurements, then fitting: ShortenPath then stops after
// exactly Steps cuts.
env::TextWidth TooWideFor(int steps) {
  return [calls = 0, steps](const std::string&) mutable { return calls++ < steps ? 1000 : 0; };
}

int FixedWidth(const std::string& text) { return 7 * static_cast<int>(text.size()); }

}  // namespace

TEST(ShortenPath, CutsOneFolderPerStepThenTheDrive) {
  struct Case {
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {{"C:\\QUOR\\RURAR\\Programa\\RURAR.EXE", "C:\\...\\RURAR\\Programa\\RURAR.EXE", "C:\\...\\Programa\\RURAR.EXE",
        "C:\\...\\RURAR.EXE", "...\\RURAR.EXE", "RURAR.EXE"}},
      // A network path keeps a leading backslash; the first cut only removes the empty
      // name between the two leading backslashes.
      {{"\\\\server\\share\\a\\b\\file.txt", "\\...\\server\\share\\a\\b\\file.txt", "\\...\\share\\a\\b\\file.txt",
        "\\...\\a\\b\\file.txt", "\\...\\b\\file.txt", "\\...\\file.txt", "...\\file.txt", "file.txt"}},
      {{"C:file.txt", "file.txt"}},
      {{"relative\\dir\\x", "...\\dir\\x", "...\\x", "x"}},
  };
  for (const Case& c : cases) {
    const std::string& path = c.steps.front();
    for (size_t k = 0; k < c.steps.size(); ++k)
      EXPECT_EQ(env::ShortenPath(path, TooWideFor(static_cast<int>(k)), 100), c.steps[k]) << path << " step " << k;
  }
}

TEST(ShortenPath, StopsAtTheFirstFormThatFits) {
  const std::string path = "C:\\QUOR\\RURAR\\Programa\\RURAR.EXE";
  EXPECT_EQ(env::ShortenPath(path, FixedWidth, 7 * 32), path);  // fits as it is
  EXPECT_EQ(env::ShortenPath(path, FixedWidth, 7 * 20), "C:\\...\\RURAR.EXE");
  EXPECT_EQ(env::ShortenPath(path, FixedWidth, 7 * 16), "C:\\...\\RURAR.EXE");
  EXPECT_EQ(env::ShortenPath(path, FixedWidth, 7 * 15), "...\\RURAR.EXE");
  EXPECT_EQ(env::ShortenPath(path, FixedWidth, 1), "RURAR.EXE");  // the name is never cut
}

TEST(ShortenPath, OddPathsEndAtTheirName) {
  const auto alwaysTooWide = [](const std::string&) { return 1000; };
  for (const char* path :
       {"", "C:", "C:\\", "\\", "\\\\", "\\\\\\\\x", "a:b:c", ":\\x", "...\\...\\y", "\\...\\", "C:\\...\\...\\z"})
    EXPECT_EQ(env::ShortenPath(path, alwaysTooWide, 10), os::ExtractFileName(path)) << path;
}

TEST(CutFirstFolder, Steps) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"\\", ""},
      {"...\\", ""},
      {"\\...\\", "\\"},
      {"", ""},
      {"\\QUOR\\RURAR\\", "\\...\\RURAR\\"},
      {"QUOR\\RURAR\\", "...\\RURAR\\"},
      {"...\\RURAR\\Programa\\", "...\\Programa\\"},
      {"\\...\\Programa\\", "\\...\\"},
      // A folder whose name starts with a dot is a folder, not the marker of a cut.
      {".a\\b\\c\\", "...\\b\\c\\"},
  };
  for (const Case& c : cases) {
    std::string folder = c.in;
    env::CutFirstFolder(folder);
    EXPECT_EQ(folder, c.out) << c.in;
  }
}
