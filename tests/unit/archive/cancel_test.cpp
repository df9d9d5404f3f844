// Cancellation: RequestAbort at every block of a package of several files. The operation
// stops after the block being read when the request came (at the next progress step),
// nothing of the package is put in place (the files completed before it were only
// staged), the folder is left exactly as it was, OperationResult is -2, and the same
// extractor opens and extracts the package again.
#include <gtest/gtest.h>

#include <algorithm>

#include "os/datetime.h"
#include "os/fs.h"
#include "tests/unit/archive/hostile_fixture.h"

namespace {

using namespace archive_test;

constexpr int32_t kBlockSize = 1024;

struct CancelFile {
  std::string Name;  // a folder ends in "\"
  std::vector<uint8_t> Content;
  bool Folder() const { return !Name.empty() && Name.back() == '\\'; }
  size_t Blocks() const { return (Content.size() + kBlockSize - 1) / kBlockSize; }
};

std::vector<CancelFile> CancelFiles() {
  return {{"uno.txt", TextContent(3000, 1)},
          {"vacio.txt", {}},
          {"Carpeta\\", {}},
          {"Carpeta\\dos.bin", NoiseContent(2500, 2)},
          {"tres.txt", TextContent(kBlockSize, 3)},
          {"cuatro.txt", TextContent(1500, 4)}};
}

std::string Text(const std::vector<uint8_t>& bytes, size_t size) {
  return std::string(bytes.begin(), bytes.begin() + size);
}

TEST(Cancellation, RequestAbortAtEveryBlock) {
  TempDir dir;
  const std::string package = dir / "PAQ.EXE";
  const std::vector<CancelFile> files = CancelFiles();
  {
    archive::ArchiveOptions options;
    options.BlockSize = kBlockSize;
    archive::ArchiveWriter writer(package, options);
    archive::EntryOptions entry;
    entry.FileDate = ReferenceFileDate();
    for (const CancelFile& f : files) {
      entry.Name = f.Name;
      if (f.Folder())
        writer.AddFolder(entry);
      else
        writer.AddData(entry, f.Content);
    }
    writer.Finish();
  }
  // Block b (1-based, in catalogue order) belongs to files[owner[b]].
  std::vector<size_t> owner(1, 0);
  for (size_t i = 0; i < files.size(); ++i) owner.insert(owner.end(), files[i].Blocks(), i);
  const int blocks = static_cast<int>(owner.size()) - 1;
  ASSERT_EQ(blocks, 9);

  const std::string dest = dir / "dest";
  const int32_t packedDate = os::DateTimeToFileDate(ReferenceFileDate());
  archive::TExtractor x;
  x.SetFileName(package);
  x.SetExtractPath(dest);
  x.SetRestoreAction(archive::raOverwrite);
  // The request comes in the progress step after block `request` (0: the start step).
  for (int request = 0; request <= blocks; ++request) {
    SCOPED_TRACE("RequestAbort after block " + std::to_string(request));
    testing_support::RemoveTree(dest);
    ASSERT_TRUE(os::CreateDir(dest));
    WriteFile(dest + "\\cuatro.txt", "anterior");  // an existing file the extraction reaches last
    int steps = 0, finished = 0;
    std::vector<std::string> extracted;
    x.OnFileProgress = [&](archive::TObject*, int) {
      if (steps++ == request) x.RequestAbort();
    };
    x.OnFinishOperation = [&](archive::TObject*) { ++finished; };
    x.OnFileExtracted = [&](archive::TObject*, const archive::TFileEntry& e, const std::string&) {
      extracted.push_back(e.Name);
    };
    x.Open();
    bool aborted = false;
    try {
      x.ExtractAll();
    } catch (const EAbort&) {
      aborted = true;
    }
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(x.IsBusy());
    if (request == blocks) {
      // After the last block there is no further step: the extraction has completed.
      EXPECT_FALSE(aborted);
      EXPECT_EQ(x.OperationResult(), 1);
      EXPECT_EQ(extracted.size(), 5u);
      x.Close();
      continue;
    }
    EXPECT_TRUE(aborted);
    EXPECT_EQ(x.OperationResult(), -2);
    EXPECT_EQ(steps, request + 1) << "no progress step after the request";
    // The operation stopped after block request + 1, inside files[current]: the files
    // before it were staged (OnFileExtracted), none was put in place, and the folder is
    // what it was, with no temporary name, journal or created folder left.
    const int last = request + 1;
    const size_t current = owner[static_cast<size_t>(last)];
    std::vector<std::string> staged;
    for (size_t i = 0; i < current; ++i)
      if (!files[i].Folder()) staged.push_back(files[i].Name);
    EXPECT_EQ(extracted, staged);
    EXPECT_EQ(ReadFile(dest + "\\cuatro.txt"), "anterior");
    EXPECT_EQ(ListTree(dest), std::set<std::string>{"cuatro.txt"});

    // The same extractor opens and extracts the package again.
    x.Close();
    x.OnFileProgress = nullptr;
    extracted.clear();
    x.Open();
    x.ExtractAll();
    EXPECT_EQ(x.OperationResult(), 1);
    EXPECT_EQ(extracted.size(), 5u);
    for (const CancelFile& f : files) {
      if (!f.Folder()) {
        EXPECT_TRUE(ReadFile(dest + "\\" + f.Name) == Text(f.Content, f.Content.size())) << f.Name;
        EXPECT_EQ(os::FileAge(dest + "\\" + f.Name), packedDate) << f.Name;
      }
    }
    x.Close();
  }
  x.OnFinishOperation = nullptr;
  x.OnFileExtracted = nullptr;
}

}  // namespace
