// Segments whose headers disagree on the block size, as a crafted package may have them.
// One archive has one block size, and the block buffers are sized for it: a segment that
// states another is damage wherever it is met (a segment change while reading, the last
// segment found by Open, the solid unpack inside Open), never a block inflated into a
// buffer sized by another header.
#include <gtest/gtest.h>

#include <algorithm>

#include "archive/block_encoder.h"
#include "archive/exceptions.h"
#include "archive/segment_names.h"
#include "os/fs.h"
#include "tests/unit/archive/hostile_fixture.h"

namespace {

using namespace archive_test;

const std::string kBadCRC = "CRC incorrecto: los datos dentro del archivo estan corrompidos";

// How much of the entry a segment holds, in blocks of which size.
struct SegmentPlan {
  int32_t BlockSize;
  size_t Bytes;
};

// Writes one entry Name over the segment files of First (First, then its ".001" ...):
// segment k holds Plans[k-1].Bytes of Content in blocks of Plans[k-1].BlockSize, under a
// header that states that block size. With LastFromTotals segment 1 gives no hint that
// further segments follow (its SegmentTotals equal the Totals), so Open looks for the
// last segment itself. Returns the file names.
std::vector<std::string> WriteSegments(const std::string& first, const std::string& name,
                                       const std::vector<uint8_t>& content, const std::vector<SegmentPlan>& plans,
                                       uint8_t headerFlags, bool lastFromTotals) {
  std::vector<std::vector<uint8_t>> data(plans.size());
  size_t at = 0;
  double totalStored = 0;
  for (size_t i = 0; i < plans.size(); ++i) {
    archive::BlockEncoder encoder(plans[i].BlockSize, {9}, "");
    std::vector<uint8_t> block;
    for (const size_t end = at + plans[i].Bytes; at < end;) {
      const size_t n = std::min(static_cast<size_t>(plans[i].BlockSize), end - at);
      encoder.Encode(content.data() + at, n, block);
      data[i].insert(data[i].end(), block.begin(), block.end());
      at += n;
    }
    totalStored += static_cast<double>(data[i].size());
  }
  EXPECT_EQ(at, content.size());

  const archive::SegmentNameParts parts = archive::SplitSegmentName(first);
  std::vector<std::string> files;
  size_t fileOffset = 0;
  for (size_t i = 0; i < plans.size(); ++i) {
    const bool last = i + 1 == plans.size();
    archive::TFileEntry entry;
    entry.Name = name;
    entry.FileDate = ReferenceFileDate();
    entry.Attributes = 0x20;
    entry.Segment = 1;
    entry.EntryOffset = static_cast<int32_t>(archive::kHeaderFixedSize);
    entry.FileOffset = static_cast<int32_t>(fileOffset);
    entry.Flags = archive::efOwnEntry | (last ? archive::efLastPart : 0);
    entry.Size = static_cast<int32_t>(content.size());
    entry.StoredSize = static_cast<int32_t>(totalStored);
    entry.PartSize = static_cast<int32_t>(plans[i].Bytes);
    entry.PartStoredSize = static_cast<int32_t>(data[i].size());
    archive::TArchiveHeader header;
    header.Signature = archive::kSignature;
    header.Version = archive::kFormatVersion;
    header.ArchiveId = 4242;
    header.BlockSize = plans[i].BlockSize;
    header.SegmentNumber = static_cast<uint16_t>(i + 1);
    header.HeaderFlags = static_cast<uint8_t>(headerFlags | (last ? archive::hfLastSegment : 0));
    header.Totals = archive::TTotals::Make(1, static_cast<double>(content.size()), totalStored);
    header.SegmentTotals = lastFromTotals ? header.Totals
                                          : archive::TTotals::Make(1, static_cast<double>(plans[i].Bytes),
                                                                   static_cast<double>(data[i].size()));
    header.SegmentSize = static_cast<int32_t>(header.Size() + entry.DiskSize() + data[i].size());
    std::vector<uint8_t> bytes = archive::SerializeHeader(header);
    const std::vector<uint8_t> entryBytes = archive::SerializeEntry(entry);
    bytes.insert(bytes.end(), entryBytes.begin(), entryBytes.end());
    bytes.insert(bytes.end(), data[i].begin(), data[i].end());
    files.push_back(archive::SegmentName(parts, static_cast<int>(i + 1)));
    WriteFile(files.back(), std::string(bytes.begin(), bytes.end()));
    fileOffset += plans[i].Bytes;
  }
  return files;
}

// 70,000 bytes of text: blocks of it compress far below their size, so a block of a
// larger block size fits an input buffer sized for a smaller one, and only the inflate
// would overrun its output.
std::vector<uint8_t> Text70K() { return TextContent(70000, 5); }

struct Case {
  std::string what;
  std::vector<SegmentPlan> plans;
  bool lastFromTotals;
  std::string where;  // as Outcome: "open", "file", "done"
};

const Case kCases[] = {
    {"one block size (the package is sound)", {{1024, 3072}, {1024, 66928}}, false, "done"},
    {"segment 2 states a larger block size", {{1024, 3072}, {131072, 66928}}, false, "file"},
    {"segment 2 states a smaller block size", {{131072, 60000}, {1024, 10000}}, false, "file"},
    {"Open finds the last segment with a smaller block size", {{131072, 60000}, {1024, 10000}}, true, "open"},
    {"Open finds the last segment with a larger block size", {{1024, 3072}, {131072, 66928}}, true, "open"},
};

TEST(SegmentBlockSizes, ExtractAllAndVerifyAllEndInTheEngineText) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::vector<std::string> files =
        WriteSegments(dir / "PAQ.ARC", "grande.txt", Text70K(), c.plans, archive::hfOwnArchive, c.lastFromTotals);
    archive::TExtractor x;
    x.SetFileName(files[0]);
    x.SetExtractPath(dir / "dest");
    x.SetRestoreAction(archive::raOverwrite);
    const Outcome outcome = OpenAndExtract(x);
    EXPECT_EQ(outcome.Where, c.where) << outcome;
    EXPECT_EQ(outcome.Text, c.where == "done" ? "" : kBadCRC) << outcome;
    if (c.where == "done") {
      const std::vector<uint8_t> content = Text70K();
      EXPECT_EQ(ReadFile(dir / "dest\\grande.txt"), std::string(content.begin(), content.end()));
    }
    if (c.where == "open") continue;
    // Verifying reads the same blocks; its failure leaves the operation with its text.
    EXPECT_EQ(FailureText([&] { x.VerifyAll(); }), c.where == "done" ? "" : kBadCRC);
    EXPECT_EQ(x.OperationResult(), c.where == "done" ? 1 : -1);
    EXPECT_FALSE(x.IsBusy());
    x.Close();
  }
}

// The extractor with the temporary file of a solid archive in view.
class SolidBounds : public archive::TExtractor {
 public:
  const std::string& TempFileName() const { return SolidTempFileName(); }
};

// The solid unpack inside Open reads the outer archive's segments: the same rule holds,
// and the temporary file goes with the failure.
TEST(SegmentBlockSizes, SolidUnpackInsideOpen) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // The inner archive in raw blocks, so that the outer blocks compress well.
    const std::string inner = dir / "INTERIOR.ARC";
    archive::ArchiveOptions innerOptions;
    innerOptions.WriteTrailer = false;
    innerOptions.CompressionLevel = 0;
    WriteFilesPackage(inner, {{"dentro.txt", TextContent(69000, 6)}}, innerOptions);
    const std::string innerText = ReadFile(inner);
    std::vector<uint8_t> innerBytes(innerText.begin(), innerText.end());
    // The plans in proportion to the inner archive's size.
    std::vector<SegmentPlan> plans = c.plans;
    plans.back().Bytes = innerBytes.size() - plans.front().Bytes;
    const std::vector<std::string> files = WriteSegments(dir / "SOLIDO.ARC", "SOLIDO.ARC", innerBytes, plans,
                                                         archive::hfOwnArchive | archive::hfSolid, c.lastFromTotals);
    SolidBounds x;
    std::string temp;
    x.OnDisplayMessage = [&](archive::TObject*, const std::string&) { temp = x.TempFileName(); };
    x.SetFileName(files[0]);
    x.SetExtractPath(dir / "dest");
    const std::string failure = FailureText([&] { x.Open(); });
    EXPECT_EQ(failure, c.where == "done" ? "" : kBadCRC);
    if (failure.empty()) {
      x.ExtractAll();
      EXPECT_EQ(ReadFile(dir / "dest\\dentro.txt").size(), 69000u);
      x.Close();
    }
    EXPECT_FALSE(x.IsOpen());
    if (c.where != "open") {
      ASSERT_FALSE(temp.empty());
    }
    if (!temp.empty()) {
      EXPECT_FALSE(os::FileExists(temp)) << temp;
    }
  }
}

}  // namespace
