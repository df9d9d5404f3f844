// A folder of the destination swapped for a link while the files are written, under Wine.
// Wine cannot make links, so folder_swap.sh swaps the folder from outside when the test
// asks for it (the file "listo") and says it is done (the file "hecho"); the test names
// the folder in QUOR_SWAP_FOLDER. Run alone, the test is skipped. Under Wine the files
// after the swap either go into the folder held or fail: Wine renames and deletes by the
// names it resolved when each file was opened, so the rename of a file made after the
// swap fails rather than reach the held folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "archive/messages.h"
#include "os/fs.h"
#include "tests/unit/archive/hostile_fixture.h"

namespace {

using namespace archive_test;

// "f<i>.txt" and its content (built by appending: GCC 12 warns wrongly on a literal
// placed before a temporary string).
std::string FileName(int i) {
  std::string name = "f";
  name += std::to_string(i);
  name += ".txt";
  return name;
}
std::string Content(int i) {
  std::string content = "contenido ";
  content += std::to_string(i);
  return content;
}

TEST(FolderSwap, FilesGoIntoTheHeldFolderOrFailNeverThroughTheLink) {
  const char* variable = std::getenv("QUOR_SWAP_FOLDER");
  if (!variable || !*variable) GTEST_SKIP() << "no one to swap the folder: run by the test win_archive_folder_swap";
  const std::string root = variable, dest = root + "\\dest";
  TempDir dir;
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 0; i < 40; ++i) files.push_back({"a\\b\\" + FileName(i), Content(i)});
  WritePackage(dir / "PAQ.EXE", files);

  archive::TExtractor x;
  x.SetFileName(dir / "PAQ.EXE");
  x.SetExtractPath(dest);
  int index = 0;
  bool swapped = false;
  x.OnExtractFile = [&](archive::TObject*, const archive::TFileEntry&, std::string&, bool&) {
    if (index++ != 4) return;
    WriteFile(root + "\\listo", "");
    for (int wait = 0; wait < 1200 && !swapped; ++wait) {
      swapped = os::FileExists(root + "\\hecho");
      if (!swapped) Sleep(50);
    }
  };
  const std::vector<std::string> errors = ExtractGoingOn(x);
  ASSERT_TRUE(swapped);

  EXPECT_EQ(ListTree(root + "\\fuera"), std::set<std::string>());
  // All or nothing: the files staged are put in place together in the held folder (the
  // handles reach it, whatever name it has now), or none is when the commit cannot finish
  // there, and the failure is reported. Never a file through the link.
  size_t held = 0, refused = 0;
  for (int i = 0; i < 40; ++i) {
    held += ReadFile(dest + "\\a\\tenida\\" + FileName(i)) == Content(i);
    const std::string refusal = archive::FormatText(x.Messages().CannotCreateFile, {dest + "\\a\\b\\" + FileName(i)});
    refused += std::find(errors.begin(), errors.end(), refusal) != errors.end();
  }
  EXPECT_TRUE(held == 0 || held + refused == 40) << held << " files in the held folder, " << refused << " refused";
  if (held < 40) {
    EXPECT_FALSE(errors.empty()) << "a failed installation says so";
  }
}

}  // namespace
