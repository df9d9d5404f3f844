// info, list and test on packages made by the writer: the JSON fields of the reference-like
// package and the engine's exact texts for every kind of bad package.
#include "archive/byte_io.h"
#include "archive/checksum.h"
#include "archive/messages.h"
#include "archive/trailer.h"
#include "os/system.h"
#include "tests/unit/quorpack/quorpack_fixture.h"

namespace {

using namespace quorpack_test;
using archive::GetInt32;

// Where one entry lies, as found by walking the raw bytes rather than through the reader.
struct RawEntry {
  int64_t Offset;  // from S
  int32_t PartStoredSize;
  int64_t FirstBlock;  // absolute
};

// The entries of a one-segment package, walked over the raw bytes.
std::vector<RawEntry> RawEntries(const std::string& file, int64_t S) {
  const auto* p = reinterpret_cast<const uint8_t*>(file.data());
  // The segment size counts from S, so end excludes the 8-byte trailer; entries fill the span from
  // the fixed header to end.
  const int64_t end = S + GetInt32(p + S + archive::kSegmentSizeAt);
  std::vector<RawEntry> entries;
  constexpr int64_t kFixed = archive::kEntryFixedSize;
  // Each entry opens with its name length n; its stored part size sits after the name, and the
  // next entry begins after the fixed part, the name and that many stored bytes.
  for (int64_t at = S + static_cast<int64_t>(archive::kHeaderFixedSize); at < end;) {
    const int32_t n = GetInt32(p + at);
    const int32_t partStored = GetInt32(p + at + archive::kEntryNameAt + n + archive::kEntryPartStoredSizeAt);
    // The blocks follow directly after the entry's fixed part and name, hence FirstBlock = at +
    // kFixed + n.
    entries.push_back({at - S, partStored, at + kFixed + n});
    at += kFixed + n + partStored;
  }
  return entries;
}

TEST(Info, JsonOfTheReferenceLikePackage) {
  TempDir dir;
  const std::string path = dir / "AEAT390.EXE";
  // WriteReferencePackage returns S, the archive's offset inside the file.
  const int64_t S = WriteReferencePackage(path);
  const std::string file = ReadFile(path);
  // Everything from S to the end, minus the 8-byte trailer, is the one segment.
  const int32_t segmentSize = static_cast<int32_t>(file.size() - S - 8);
  // Every stored byte is the archive less its header and the entries' fixed parts.
  int64_t stored = segmentSize - static_cast<int64_t>(archive::kHeaderFixedSize);
  for (const ReferenceFile& f : ReferenceFiles())
    stored -= static_cast<int64_t>(archive::kEntryFixedSize + f.Name.size());
  // The same totals appear twice because the package has a single segment.
  const std::string totals =
      "{\"fileCount\":5,\"totalSize\":1455993,\"totalStoredSize\":" + std::to_string(stored) + "}";

  RunResult run = Invoke(RunInfo, {"--json", path});
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out,
            "{\"archiveOffset\":4573,\"signed\":false,\"certificateTable\":null,"
            "\"signature\":4664,\"version\":1,\"archiveId\":27229046,"
            "\"blockSize\":65536,\"segmentSize\":" +
                std::to_string(segmentSize) + ",\"segmentNumber\":1,\"headerFlags\":18,\"totals\":" + totals +
                ",\"segmentTotals\":" + totals +
                ",\"programCode\":\"AEAT-390\",\"programVersion\":1.2,\"updateMarker\":0,"
                "\"programDate\":{\"day\":21,\"month\":1,\"year\":2013},\"packageCode\":\"AEAT-390-12\","
                "\"userText\":\"QUOR\",\"targetModule\":\"\",\"packageDate\":41295,\"userValue\":120,"
                "\"comment\":\"\"}\n");
  EXPECT_EQ(run.Err, "");

  // The text form shows the same values.
  RunResult text = Invoke(RunInfo, {path});
  EXPECT_EQ(text.Code, 0);
  // headerFlags 18 shows in hex as 0x12 in the text form, and the program date as day/month/year.
  for (const char* expected : {"4573", "27229046", "0x12", "AEAT-390-12", "1.2\n", "21/01/2013"})
    EXPECT_NE(text.Out.find(expected), std::string::npos) << expected << "\n" << text.Out;
}

TEST(List, JsonOfTheReferenceLikePackage) {
  TempDir dir;
  const std::string path = dir / "AEAT390.EXE";
  const int64_t S = WriteReferencePackage(path);
  // The raw walk supplies the offsets and stored sizes the JSON must echo.
  const std::vector<RawEntry> raw = RawEntries(ReadFile(path), S);
  const std::vector<ReferenceFile> files = ReferenceFiles();
  ASSERT_EQ(raw.size(), files.size());
  std::string expected = "[";
  for (size_t i = 0; i < files.size(); ++i) {
    std::string name = files[i].Name;
    // Only the first backslash is doubled, so each reference name must hold exactly one.
    name.insert(name.find('\\'), "\\");  // JSON escapes the backslash
    const std::string size = std::to_string(files[i].Content.size());
    const std::string partStored = std::to_string(raw[i].PartStoredSize);
    // A comma goes before every object but the first.
    expected += (i ? "," : "") + std::string("{\"name\":\"") + name +
                "\",\"fileDate\":41284.49506944444,\"attributes\":" + std::to_string(files[i].Attributes) +
                ",\"segment\":1,\"entryOffset\":" + std::to_string(raw[i].Offset) +
                ",\"fileOffset\":0,\"flags\":5,\"size\":" + size + ",\"storedSize\":" + partStored +
                ",\"partSize\":" + size + ",\"partStoredSize\":" + partStored + ",\"userTag\":\"R\"}";
  }
  expected += "]\n";
  // The first entry starts right after the archive's fixed header.
  EXPECT_EQ(raw[0].Offset, static_cast<int64_t>(archive::kHeaderFixedSize));

  RunResult run = Invoke(RunList, {"--json", path});
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, expected);
}

TEST(List, ShowsFolderEntriesAndNamesAsUtf8) {
  TempDir dir;
  const std::string path = dir / "P.EXE";
  archive::ArchiveWriter writer(path, archive::ArchiveOptions());
  archive::EntryOptions folder;
  // The folder name has non-ASCII letters so the test shows that list re-encodes names as UTF-8.
  folder.Name = Es("Año\\Vacía");
  writer.AddFolder(folder);
  writer.Finish();
  RunResult run = Invoke(RunList, {"--json", path});
  EXPECT_EQ(run.Code, 0) << run.Err;
  // The folder name ends in a backslash, and JSON doubles both backslashes.
  EXPECT_NE(run.Out.find("\"name\":\"Año\\\\Vacía\\\\\""), std::string::npos) << run.Out;
  // A folder entry carries flags 7, where the reference files carry 5.
  EXPECT_NE(run.Out.find("\"flags\":7"), std::string::npos) << run.Out;
}

// The ways a package goes bad, each with the engine's text and, for a file cut short,
// the bytes it lacks.
struct DamageCase {
  // Label shown by SCOPED_TRACE for the case.
  const char* Name;
  // Damages the file at path, given S and the undamaged bytes.
  void (*Apply)(const std::string& path, int64_t S, const std::string& original);
  // The engine text expected for this damage, built from the path.
  std::string (*Message)(const std::string& path);
  // Bytes the cut file lacks; null means no extra "ends before its package" line is expected.
  int64_t (*Missing)(const std::string& original) = nullptr;
};

std::string BadSignature(const std::string& path) {
  return archive::FormatText(archive::TMessages().BadSignature, {path});
}
// The system's end-of-file message followed by the path in parentheses.
std::string ReadError(const std::string& path) { return os::SysErrorMessage(os::kErrorHandleEof) + " (" + path + ")"; }

void Truncate(const std::string& path, const std::string& bytes) { WriteFile(path, bytes); }

const DamageCase kDamages[] = {
    {"missing trailer",
     [](const std::string& path, int64_t, const std::string& original) {
       // Zeroes the first four of the trailer's eight bytes.
       PatchFile(path, static_cast<int64_t>(original.size()) - 8, {0, 0, 0, 0});
     },
     BadSignature},
    {"wrong signature",
     [](const std::string& path, int64_t S, const std::string&) { PatchFile(path, S + archive::kSignatureAt, {0x39}); },
     BadSignature},
    {"version 2",
     [](const std::string& path, int64_t S, const std::string&) { PatchFile(path, S + archive::kVersionAt, {2}); },
     [](const std::string&) { return archive::TMessages().UnknownVersion; }},
    {"damaged block",
     [](const std::string& path, int64_t S, const std::string& original) {
       // XOR with 0x40 always changes the byte; block+100 counts the block's 8-byte prefix, so the
       // data's 92nd byte changes.
       int64_t block = RawEntries(original, S)[1].FirstBlock;  // iva.jar: raw blocks
       PatchFile(path, block + 100, {static_cast<uint8_t>(original[block + 100] ^ 0x40)});
     },
     [](const std::string&) { return archive::TExtrMessages().BadCRC; }},
    {"undecodable block",
     [](const std::string& path, int64_t S, const std::string& original) {
       // A compressed block with a broken zlib header and a checksum that fits it.
       int64_t block = RawEntries(original, S)[0].FirstBlock;
       // Block layout as used here: int32 length at the block, checksum at +4, data from +8.
       int32_t length = GetInt32(reinterpret_cast<const uint8_t*>(original.data()) + block);
       std::string stored = original.substr(block + 8, length);
       // Breaks the zlib header but recomputes the checksum over the broken data, so the check
       // passes and only inflating fails.
       stored[0] = 0x00;
       uint32_t check = archive::BlockChecksum(reinterpret_cast<const uint8_t*>(stored.data()), stored.size());
       // Writes the checksum little-endian, low byte first.
       PatchFile(path, block + 4,
                 {static_cast<uint8_t>(check), static_cast<uint8_t>(check >> 8), static_cast<uint8_t>(check >> 16),
                  static_cast<uint8_t>(check >> 24)});
       // Puts the same zero into the file so its data matches the checksum just written.
       PatchFile(path, block + 8, {0x00});
     },
     [](const std::string&) { return archive::TExtrMessages().CouldNotUncompressBlock; }},
    {"truncated, trailer gone",
     [](const std::string& path, int64_t, const std::string& original) {
       // Keeps the first half; for a 1001-byte file, 500 bytes stay and 501 are missing.
       Truncate(path, original.substr(0, original.size() / 2));
     },
     BadSignature,
     [](const std::string& original) { return static_cast<int64_t>(original.size() - original.size() / 2); }},
    {"truncated, trailer kept",
     [](const std::string& path, int64_t, const std::string& original) {
       // Keeps the first half plus the last 8 trailer bytes; for 1001 bytes, 508 stay and 1001 - 8
       // - 500 = 493 are missing.
       Truncate(path, original.substr(0, original.size() / 2) + original.substr(original.size() - 8));
     },
     ReadError,
     [](const std::string& original) { return static_cast<int64_t>(original.size() - 8 - original.size() / 2); }},
};

TEST(Test, GoodPackagePasses) {
  TempDir dir;
  const std::string path = dir / "AEAT390.EXE";
  WriteReferencePackage(path);
  RunResult run = Invoke(RunTest, {path});
  EXPECT_EQ(run.Code, 0) << run.Err;
  // 1.455.993 is the reference files' total size, written with dots as thousands separators.
  EXPECT_EQ(run.Out, Line(Es("Paquete correcto: 5 entradas, 1.455.993 bytes verificados")) + "Firmado: no\n");
  EXPECT_EQ(run.Err, "");
}

TEST(Test, BadPackagesEndInTheEnginesTextAloneOnStderr) {
  for (const DamageCase& damage : kDamages) {
    SCOPED_TRACE(damage.Name);
    TempDir dir;
    const std::string path = dir / "AEAT390.EXE";
    const int64_t S = WriteReferencePackage(path);
    const std::string original = ReadFile(path);
    damage.Apply(path, S, original);
    const std::string before = ReadFile(path);

    // The message line, followed by the missing-bytes line when the case sets Missing.
    std::string expected = Line(ShownPath(damage.Message(path)));
    if (damage.Missing)
      expected +=
          Line(Es("El archivo termina antes que su paquete: le faltan ") + FormatCount(damage.Missing(original)) +
               Es(" bytes (una copia o una construcción interrumpida)"));
    // list is run only for damage found before any block is inflated; block damage is seen by test
    // alone.
    for (CommandRunner command : {RunTest, RunList}) {
      RunResult run = Invoke(command, {path});
      EXPECT_EQ(run.Code, 1);
      EXPECT_EQ(run.Err, expected);
      EXPECT_EQ(run.Out, "");
      if (damage.Message != BadSignature && damage.Message != ReadError) break;  // list inflates nothing
    }
    // Compared after both commands: neither changed a byte of the package.
    EXPECT_EQ(ReadFile(path), before);  // reading never writes

    // extract checks before writing, so it fails with the same text.
    RunResult extract = Invoke(RunExtract, {path, "-o", dir / "out"});
    EXPECT_EQ(extract.Code, 1);
    EXPECT_EQ(extract.Err, expected);
  }
}

TEST(Test, SizeThatDisagreesWithTheBlocksIsReported) {
  TempDir dir;
  const std::string path = dir / "P.EXE";
  // The first entry follows the fixed header; its name "a.txt" is 5 bytes, hence the +5. Bytes
  // 0x10,0x27 are 0x2710, that is 10000, written little-endian.
  const int64_t S = WritePackage(path, {{"a.txt", std::string(5000, 'a')}});
  // "a.txt" is the first entry: its Size 5000 becomes 10000.
  PatchFile(path, S + archive::kHeaderFixedSize + archive::kEntryNameAt + 5 + archive::kEntrySizeAt, {0x10, 0x27});
  RunResult run = Invoke(RunTest, {path});
  EXPECT_EQ(run.Code, 1);
  // A size that disagrees with the blocks is reported with the engine's checksum text.
  EXPECT_EQ(run.Err, Line(archive::TExtrMessages().BadCRC));
}

}  // namespace
