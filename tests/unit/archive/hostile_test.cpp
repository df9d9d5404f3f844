// Hostile packages: lengths, counts, totals, dates and names that a damaged or crafted
// package carries, made by the project's writer and by patching its bytes. Each case ends
// in the engine's own text at a known point, or in the behaviour noted beside it; none
// crashes, hangs, allocates without bound or writes outside the extraction folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "archive/trailer.h"
#include "os/datetime.h"
#include "os/path.h"
#include "os/system.h"
#include "os/text.h"
#include "tests/unit/archive/hostile_fixture.h"
#include "tests/unit/os/lookup_log.h"

namespace {

using namespace archive_test;

const std::string kBadCRC = "CRC incorrecto: los datos dentro del archivo estan corrompidos";
const std::string kUncompress = "No es posible descomprimir el bloque";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The header's and the entry's fields.
using archive::kBlockSizeAt, archive::kCommentLengthAt, archive::kEntryAttributesAt, archive::kEntryDateAt,
    archive::kEntryFileOffsetAt, archive::kEntryFlagsAt, archive::kEntryNameAt, archive::kEntryPartStoredSizeAt,
    archive::kEntrySegmentAt, archive::kEntrySizeAt, archive::kEntryStoredSizeAt, archive::kEntryUserTagAt,
    archive::kHeaderFixedSize, archive::kHeaderFlagsAt, archive::kSegmentNumberAt, archive::kSegmentSizeAt;
// The totals fields, from the header's start.
constexpr size_t kFileCountAt = archive::kTotalsAt + archive::kTotalsFileCountAt;
constexpr size_t kTotalSizeAt = archive::kTotalsAt + archive::kTotalsSizeAt;
constexpr size_t kTotalStoredAt = archive::kTotalsAt + archive::kTotalsStoredSizeAt;
constexpr size_t kSegmentFileCountAt = archive::kSegmentTotalsAt + archive::kTotalsFileCountAt;
constexpr size_t kSegmentStoredAt = archive::kSegmentTotalsAt + archive::kTotalsStoredSizeAt;
// An entry's first block follows its fields.
constexpr size_t kFirstBlockAt = archive::kEntryFieldsSize;

// A compressed text of five 1 KB blocks, a raw file of two blocks and an empty file, in
// an ".EXE" with its trailer.
class HostilePackage : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_ / "PAQ.EXE";
    archive::ArchiveOptions options;
    options.BlockSize = 1024;
    options.Stub = Bytes("MZ" + std::string(62, '\0'));
    start_ = WriteFilesPackage(path_, Files(), options);
    original_ = ReadFile(path_);
    archive::TExtractor x;
    x.SetFileName(path_);
    x.SetStartOffset(archive::ReadArchiveOffset(path_));
    x.SetOptions(archive::TOptions(x.Options()).Include(archive::oMaintainFileDirectory));
    x.Open();
    for (const archive::TFileObject& item : x.FileList()) entries_.push_back(item.FileEntry);
    segmentSize_ = x.Header().SegmentSize;
  }

  static FileContents Files() {
    return {{"datos\\texto.txt", TextContent(5000, 7)}, {"datos\\ruido.bin", NoiseContent(2000, 8)}, {"vacio.txt", {}}};
  }

  int64_t Header(size_t field) const { return start_ + static_cast<int64_t>(field); }
  int64_t Entry(size_t index, size_t field) const {
    return start_ + entries_[index].EntryOffset +
           static_cast<int64_t>(kEntryNameAt + entries_[index].Name.size() + field);
  }
  int64_t FileSize() const { return static_cast<int64_t>(original_.size()); }
  std::string ReadError() const { return os::SysErrorMessage(os::kErrorHandleEof) + " (" + path_ + ")"; }

  // A fresh extractor on the package as the installer sets it up.
  void Prepare(archive::TExtractor& x) {
    x.SetFileName(path_);
    x.SetStartOffset(archive::ReadArchiveOffset(path_));
    x.SetExtractPath(dir_ / "dest");
    x.SetRestoreAction(archive::raOverwrite);
  }
  void ExpectExtracted() {
    for (const auto& [name, content] : Files())
      EXPECT_EQ(ReadFile(dir_ / ("dest\\" + name)), std::string(content.begin(), content.end())) << name;
  }

  TempDir dir_;
  std::string path_, original_;
  int64_t start_ = 0;
  int32_t segmentSize_ = 0;
  std::vector<archive::TFileEntry> entries_;
};

TEST_F(HostilePackage, DamagedFieldsEndInTheEngineText) {
  ASSERT_EQ(entries_.size(), 3u);
  const archive::TFileEntry& text = entries_[0];
  archive::TExtractor messages;
  const std::string wrongSegment =
      archive::FormatText(messages.Messages().WrongSegment, {int64_t{1}, std::string("PAQ")});
  const std::string noLastSegment = archive::FormatText(messages.Messages().LocateLastSegment, {std::string("PAQ")});
  const int64_t nameAt = start_ + text.EntryOffset;
  const int64_t segmentEnd = start_ + segmentSize_;
  struct Case {
    std::string what;
    int64_t offset;
    std::vector<uint8_t> bytes;
    std::string where;  // see Outcome; "header": "catalogue" before the entry loop
    std::string text;
  };
  const Case cases[] = {
      // Header.
      {"BlockSize 0", Header(kBlockSizeAt), Int32Bytes(0), "open", kBadCRC},
      {"BlockSize -1", Header(kBlockSizeAt), Int32Bytes(-1), "open", kBadCRC},
      {"BlockSize 0x7FFFFFFF", Header(kBlockSizeAt), Int32Bytes(0x7FFFFFFF), "open", kBadCRC},
      {"SegmentSize 0", Header(kSegmentSizeAt), Int32Bytes(0), "open", kBadCRC},
      {"SegmentSize -1", Header(kSegmentSizeAt), Int32Bytes(-1), "open", kBadCRC},
      {"SegmentSize inside the header", Header(kSegmentSizeAt), Int32Bytes(324), "open", kBadCRC},
      {"SegmentSize 0x7FFFFFFF", Header(kSegmentSizeAt), Int32Bytes(0x7FFFFFFF), "open", ReadError()},
      {"SegmentSize one byte past the file", Header(kSegmentSizeAt), Int32Bytes(FileSize() - start_ + 1), "open",
       ReadError()},
      {"SegmentNumber 0", Header(kSegmentNumberAt), Int32Bytes(0), "header", wrongSegment},
      {"no last-segment flag", Header(kHeaderFlagsAt), {archive::hfOwnArchive}, "open", noLastSegment},
      {"CommentLength -1", Header(kCommentLengthAt), Int32Bytes(-1), "open", ReadError()},
      {"CommentLength 0x7FFFFFFF", Header(kCommentLengthAt), Int32Bytes(0x7FFFFFFF), "open", ReadError()},
      {"CommentLength past the file", Header(kCommentLengthAt), Int32Bytes(FileSize() - Header(kHeaderFixedSize) + 1),
       "open", ReadError()},
      {"CommentLength past the segment", Header(kCommentLengthAt),
       Int32Bytes(segmentSize_ - static_cast<int32_t>(kHeaderFixedSize) + 1), "open", kBadCRC},
      // Totals only drive the progress bar: the catalogue decides what is extracted.
      {"FileCount 0", Header(kFileCountAt), Int32Bytes(0), "done", ""},
      {"FileCount -1", Header(kFileCountAt), Int32Bytes(-1), "done", ""},
      {"FileCount 0x7FFFFFFF", Header(kFileCountAt), Int32Bytes(0x7FFFFFFF), "done", ""},
      {"TotalSize NaN", Header(kTotalSizeAt), ExtendedBytes(kNaN), "done", ""},
      {"TotalStoredSize 0", Header(kTotalStoredAt), ExtendedBytes(0), "done", ""},
      {"TotalStoredSize -1", Header(kTotalStoredAt), ExtendedBytes(-1), "done", ""},
      {"TotalStoredSize 1", Header(kTotalStoredAt), ExtendedBytes(1), "done", ""},
      {"TotalStoredSize NaN", Header(kTotalStoredAt), ExtendedBytes(kNaN), "done", ""},
      {"TotalStoredSize infinite", Header(kTotalStoredAt), ExtendedBytes(kInfinity), "done", ""},
      {"TotalStoredSize 1e300", Header(kTotalStoredAt), ExtendedBytes(1e300), "done", ""},
      {"SegmentTotals FileCount -1", Header(kSegmentFileCountAt), Int32Bytes(-1), "done", ""},
      {"SegmentTotals stored NaN", Header(kSegmentStoredAt), ExtendedBytes(kNaN), "done", ""},
      // The first entry.
      {"NameLength -1", nameAt, Int32Bytes(-1), "catalogue", kBadCRC},
      {"NameLength 0x7FFFFFFF", nameAt, Int32Bytes(0x7FFFFFFF), "catalogue", kBadCRC},
      {"NameLength past the segment", nameAt, Int32Bytes(segmentEnd - nameAt - 4 - 42 + 1), "catalogue", kBadCRC},
      {"NameLength larger than the file", nameAt, Int32Bytes(FileSize()), "catalogue", kBadCRC},
      {"PartStoredSize -1", Entry(0, kEntryPartStoredSizeAt), Int32Bytes(-1), "catalogue", kBadCRC},
      {"PartStoredSize 0x7FFFFFFF", Entry(0, kEntryPartStoredSizeAt), Int32Bytes(0x7FFFFFFF), "catalogue", kBadCRC},
      {"PartStoredSize past the segment", Entry(0, kEntryPartStoredSizeAt),
       Int32Bytes(segmentEnd - Entry(0, kFirstBlockAt) + 1), "catalogue", kBadCRC},
      {"PartStoredSize 0 for a file with data", Entry(0, kEntryPartStoredSizeAt), Int32Bytes(0), "file", kBadCRC},
      {"PartStoredSize one byte short", Entry(0, kEntryPartStoredSizeAt), Int32Bytes(text.PartStoredSize - 1), "file",
       kBadCRC},
      {"Size -1", Entry(0, kEntrySizeAt), Int32Bytes(-1), "catalogue", kBadCRC},
      {"Size 0 with stored bytes", Entry(0, kEntrySizeAt), Int32Bytes(0), "catalogue", kBadCRC},
      {"Size 0x7FFFFFFF", Entry(0, kEntrySizeAt), Int32Bytes(0x7FFFFFFF), "file", kBadCRC},
      {"Size one byte short of the data", Entry(0, kEntrySizeAt), Int32Bytes(text.Size - 1), "file", kBadCRC},
      {"FileOffset -1", Entry(0, kEntryFileOffsetAt), Int32Bytes(-1), "catalogue", kBadCRC},
      {"FileOffset 0x7FFFFFFF", Entry(0, kEntryFileOffsetAt), Int32Bytes(0x7FFFFFFF), "catalogue", kBadCRC},
      {"FileOffset 1 on a first part", Entry(0, kEntryFileOffsetAt), Int32Bytes(1), "file", kBadCRC},
      {"folder flag on a file with data",
       Entry(0, kEntryFlagsAt),
       {archive::efOwnEntry | archive::efFolder},
       "catalogue",
       kBadCRC},
      {"no last-part flag in the last segment", Entry(0, kEntryFlagsAt), {archive::efOwnEntry}, "file", kBadCRC},
      // Fields the extractor does not read (Segment and EntryOffset are never trusted).
      {"Segment -1, EntryOffset 0x7FFFFFFF",
       Entry(0, kEntrySegmentAt),
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},
       "done",
       ""},
      {"StoredSize and PartSize -1", Entry(0, kEntryStoredSizeAt), std::vector<uint8_t>(8, 0xFF), "done", ""},
      {"UserTag 0xFF", Entry(0, kEntryUserTagAt), {0xFF}, "done", ""},
      {"Attributes -1", Entry(0, kEntryAttributesAt), Int32Bytes(-1), "done", ""},
      {"Attributes: a folder", Entry(0, kEntryAttributesAt), Int32Bytes(0x10), "done", ""},
      {"Attributes 0", Entry(0, kEntryAttributesAt), Int32Bytes(0), "done", ""},
      // The first block.
      {"BlockLength 0, checksum 0", Entry(0, kFirstBlockAt), std::vector<uint8_t>(8, 0), "file", kUncompress},
      {"BlockLength -1", Entry(0, kFirstBlockAt), Int32Bytes(-1), "file", kBadCRC},
      {"BlockLength 0x7FFFFFFF", Entry(0, kFirstBlockAt), Int32Bytes(0x7FFFFFFF), "file", kBadCRC},
      {"BlockLength -0x80000000", Entry(0, kFirstBlockAt), Int32Bytes(INT32_MIN), "file", kBadCRC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(path_, original_);
    PatchFile(path_, c.offset, c.bytes);
    testing_support::RemoveTree(dir_ / "dest");
    archive::TExtractor x;
    Prepare(x);
    std::vector<int> progress;
    x.OnFileProgress = [&](archive::TObject*, int percent) { progress.push_back(percent); };
    int finished = 0;
    x.OnFinishOperation = [&](archive::TObject*) { ++finished; };
    const Outcome outcome = OpenAndExtract(x);
    const bool header = c.where == "header";
    EXPECT_EQ(outcome.Where, header ? "catalogue" : c.where) << outcome;
    EXPECT_EQ(outcome.Text, c.text) << outcome;
    EXPECT_EQ(outcome.OnErrorCalls, c.where == "file" ? 1 : 0);
    EXPECT_FALSE(x.IsBusy());
    if (c.where != "open") {
      EXPECT_EQ(finished, 1);
    }
    // OperationResult: -1 once the entries are walked, 0 before, 1 when done.
    EXPECT_EQ(x.OperationResult(), c.where == "done" ? 1 : c.where == "open" || header ? 0 : -1);
    for (int percent : progress) EXPECT_TRUE(percent >= 0 && percent <= 100) << percent;
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    if (c.where == "done") ExpectExtracted();
    // Nothing ever lands outside the extraction folder.
    for (const std::string& name : ListTree(dir_.Path()))
      EXPECT_TRUE(name == "PAQ.EXE" || name.rfind("dest\\", 0) == 0) << name;
  }
}

// A file date that is not a date leaves the file with the time it was written, and never
// counts as newer than an existing file.
TEST_F(HostilePackage, FileDatesOutsideTheCalendar) {
  const std::string target = dir_ / "dest\\datos\\texto.txt";
  const double dates[] = {kNaN, kInfinity, -kInfinity, 1e300, 1e7, -1e7, 2958466.0};
  for (double date : dates) {
    SCOPED_TRACE(date);
    WriteFile(path_, original_);
    PatchFile(path_, Entry(0, kEntryDateAt), ExtendedBytes(date));
    testing_support::RemoveTree(dir_ / "dest");
    archive::TExtractor x;
    Prepare(x);
    // A file written now: its time is the clock's.
    WriteFile(dir_ / "now", "");
    int64_t now = 0, written = 0;
    ASSERT_TRUE(os::GetLastWriteTime(dir_ / "now", now));
    const Outcome outcome = OpenAndExtract(x);
    EXPECT_EQ(outcome.Where, "done") << outcome;
    ExpectExtracted();
    ASSERT_TRUE(os::GetLastWriteTime(target, written));
    EXPECT_LT(std::llabs(written - now), int64_t{3600} * 10000000) << "the file keeps the time of its writing";
    // raUpdate: an existing file is not replaced by an entry without a date.
    WriteFile(target, "anterior");
    x.SetRestoreAction(archive::raUpdate);
    x.ExtractAll();
    EXPECT_TRUE(ReadFile(target) == "anterior");
    x.Close();
  }
}

// Stored names that would leave the extraction folder, name a device, a stream or a name
// Windows cannot hold are refused through the error dispatch with the engine's text;
// the files around them are extracted.
TEST(HostileNames, RefusedOrKeptInsideTheExtractionFolder) {
  const std::string longFolders = std::string(60, 'a') + "\\" + std::string(60, 'b') + "\\" + std::string(60, 'c') +
                                  "\\" + std::string(60, 'd') + "\\" + std::string(60, 'e') + "\\largo.txt";
  struct Case {
    std::string what;
    std::string name;
    bool folder;
    std::string inside;  // where it lands below the extraction folder; empty: refused
  };
  std::vector<Case> cases = {
      {"parent folder", "..\\fuera.txt", false, ""},
      {"parent folder further down", "datos\\..\\..\\fuera.txt", false, ""},
      {"parent folder as a folder entry", "..\\..\\", true, ""},
      {"parent folder with slashes", "datos/../../fuera.txt", false, ""},
      {"dots only", "datos\\...\\fuera.txt", false, ""},
      {"drive-relative name", "C:fuera.txt", false, ""},
      {"alternate data stream", "datos\\fichero.txt:oculto", false, ""},
      {"stream of the folder", "datos:oculto\\x.txt", false, ""},
      {"device namespace", "\\\\?\\C:\\fuera.txt", false, ""},
      {"device path", "\\\\.\\COM1", false, ""},
      {"console device", "CON", false, ""},
      {"null device with extension", "datos\\NUL.txt", false, ""},
      {"serial port as folder", "COM1\\x.txt", false, ""},
      {"printer port, any case", "lpt9", false, ""},
      {"device with blanks", "aux .log", false, ""},
      {"console output", "CONOUT$", false, ""},
      {"control character", "datos\\a\tb.txt", false, ""},
      {"embedded zero", std::string("nombre.txt\0.exe", 15), false, ""},
      {"wildcards", "a*b?.txt", false, ""},
      {"pipe", "a|b.txt", false, ""},
      {"empty name", "", false, ""},
      {"file name of 300 characters", "datos\\" + std::string(300, 'x'), false, ""},
      // Names kept by the destination rules.
      {"unknown network share", "\\\\servidor-inexistente\\recurso\\x.txt", false,
       "servidor-inexistente\\recurso\\x.txt"},
      {"leading backslash", "\\raiz\\x.txt", false, "raiz\\x.txt"},
      {"reserved word inside a name", "datos\\CONSOLA.txt", false, "datos\\CONSOLA.txt"},
      {"accents", Es("datos\\canción ñ.txt"), false, Es("datos\\canción ñ.txt")},
      // Left to the system: Linux and Wine hold it (Windows without long paths would
      // refuse it as "No puedo crear el directorio").
      {"path over 260 characters", longFolders, false, longFolders},
  };
  // A drive that does not exist, where C: does not either (POSIX): the rule gives
  // "C:\Modelos\", which names no folder there, and the entry is refused. (Where C: exists
  // the rule writes there, outside any test folder; extract_test shows the folder it picks.)
  if (!os::DirectoryExists("C:\\")) cases.push_back({"drive that does not exist", "R:\\Modelos\\x.txt", false, ""});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string package = dir / "PAQ.EXE";
    {
      archive::ArchiveWriter writer(package, archive::ArchiveOptions());
      archive::EntryOptions entry;
      entry.FileDate = ReferenceFileDate();
      entry.Name = "antes.txt";
      writer.AddData(entry, Bytes("antes"));
      entry.Name = c.name;
      if (c.folder) {
        // The writer appends the folder's backslash only when missing.
        writer.AddFolder(entry);
      } else {
        writer.AddData(entry, Bytes("contenido"));
      }
      entry.Name = "despues.txt";
      writer.AddData(entry, Bytes("despues"));
      writer.Finish();
    }
    const std::string dest = dir / "salida\\dest";
    archive::TExtractor x;
    x.SetFileName(package);
    x.SetExtractPath(dest);
    x.SetRestoreAction(archive::raOverwrite);
    std::vector<std::string> errors;
    x.OnError = [&](archive::TObject*, const Exception& e, const archive::TFileEntry& entry,
                    archive::TErrorAction& action) {
      EXPECT_EQ(entry.Name, c.name);
      errors.push_back(e.Message);
      action = archive::eaContinue;
    };
    x.Open();
    x.ExtractAll();
    EXPECT_EQ(x.OperationResult(), 1);
    EXPECT_EQ(ReadFile(dest + "\\antes.txt"), "antes");
    EXPECT_EQ(ReadFile(dest + "\\despues.txt"), "despues");
    if (c.inside.empty()) {
      EXPECT_EQ(errors.size(), 1u);
      for (const std::string& error : errors) EXPECT_EQ(error.rfind("No puedo crear el ", 0), 0u) << error;
    } else {
      EXPECT_EQ(errors, std::vector<std::string>());
      EXPECT_EQ(ReadFile(dest + "\\" + c.inside), "contenido");
    }
    // Nothing outside the extraction folder; refused names leave nothing behind.
    for (const std::string& name : ListTree(dir.Path())) {
      EXPECT_TRUE(name == "PAQ.EXE" || name == "salida\\" || name.rfind("salida\\dest\\", 0) == 0) << name;
      if (c.inside.empty()) {
        EXPECT_TRUE(name == "PAQ.EXE" || name == "salida\\" || name == "salida\\dest\\" ||
                    name == "salida\\dest\\antes.txt" || name == "salida\\dest\\despues.txt" ||
                    name == "salida\\dest\\datos\\")
            << name;
      }
    }
  }
}

// A name that asks for a share or a drive: the engine looks the place up (which may reach
// a server) only once the application has accepted the entry and left the proposed folder
// as it was, so the handler's own policy (a refusal, a folder of its own) decides first.
TEST(HostileNames, NamedPlacesAreLookedUpOnlyWhenAcceptedAsProposed) {
  const std::string share = "\\\\srv-q\\dep\\x.txt", drive = "Q:\\dir\\x.txt";
  struct Case {
    std::string what;
    std::string name;
    std::string handler;  // "none", "keep", "refuse", "redirect", "throw"
    std::string inside;   // where it lands below the extraction folder; empty: nowhere
  };
  const Case cases[] = {
      {"share, no handler", share, "none", "srv-q\\dep\\x.txt"},
      {"share, accepted as proposed", share, "keep", "srv-q\\dep\\x.txt"},
      {"share, refused", share, "refuse", ""},
      {"share, put elsewhere", share, "redirect", "otra\\x.txt"},
      {"share, refused by the handler's exception", share, "throw", ""},
      {"drive, refused", drive, "refuse", ""},
      {"drive, put elsewhere", drive, "redirect", "otra\\x.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string package = dir / "PAQ.EXE";
    WritePackage(package, {{c.name, "contenido"}});
    const std::string dest = dir / "dest";
    archive::TExtractor x;
    x.SetFileName(package);
    x.SetExtractPath(dest);
    x.SetRestoreAction(archive::raOverwrite);
    std::string proposal;
    if (c.handler != "none") {
      x.OnExtractFile = [&](archive::TObject*, const archive::TFileEntry&, std::string& destPath, bool& accept) {
        proposal = destPath;
        if (c.handler == "refuse") accept = false;
        if (c.handler == "redirect") destPath = dest + "\\otra";
        if (c.handler == "throw") throw Exception("fuera");
      };
    }
    x.Open();
    testing_support::LookupLog looked;
    const std::string failure = FailureText([&] { x.ExtractAll(); });
    const std::string root = c.name.substr(0, c.name == share ? 7 : 2);
    const bool lookedUp = c.handler == "none" || c.handler == "keep";
    EXPECT_EQ(looked.Under(root).empty(), !lookedUp) << root;
    if (c.handler != "none") {
      EXPECT_EQ(proposal, os::ExtractFilePath(c.name));  // the folder as stored, unresolved
    }
    EXPECT_EQ(failure, c.handler == "throw" ? "fuera" : "");
    if (!c.inside.empty()) {
      EXPECT_EQ(ReadFile(dest + "\\" + c.inside), "contenido");
    }
    for (const std::string& name : ListTree(dir.Path()))
      EXPECT_TRUE(name == "PAQ.EXE" || name == "dest\\" || (!c.inside.empty() && name.rfind("dest\\", 0) == 0)) << name;
    x.Close();
  }
}

// Links are made here with the shell's ln; under Wine, where a test cannot make them, the
// test win_archive_planted_links plants them from outside.
#ifdef _WIN32
TEST(HostileDestination, LinksArePlantedFromOutsideWine) {
  GTEST_SKIP() << "links are planted from outside Wine by win_archive_planted_links (and a held folder "
                  "cannot be swapped on Windows)";
}
#else
std::string Native(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// What someone who may write into the destination plants there before an installation:
// links to folders and files elsewhere, a hard link, a FIFO. Nothing is written through any
// of them: a link where a folder or file must go is refused like a target that cannot be
// created, through OnError, and the rest of the package is extracted. Links in the
// extraction folder's own path (the user's choice) are followed.
TEST(HostileDestination, LinksAreNeverFollowedBelowTheExtractionFolder) {
  archive::TExtractor messages;
  const std::string cannotCreateDir = messages.Messages().CannotCreateDir;
  struct Case {
    std::string what;
    std::string plant;        // sh commands run in the test folder (dest, victim exist)
    std::string extractPath;  // below the test folder
    std::string text;         // OnError for the entry "sub\\a.bin"; "%d"/"%f": refused folder/file
    std::string written;      // where "nuevo" lands, below the test folder; empty: nowhere
  };
  const Case cases[] = {
      {"folder link below the extraction folder", "ln -s ../victim dest/sub", "dest", "%d", ""},
      {"folder link to a folder inside the destination", "mkdir dest/real && ln -s real dest/sub", "dest", "%d", ""},
      {"file link to a file elsewhere", "mkdir dest/sub && ln -s ../../victim/a.bin dest/sub/a.bin", "dest", "%f", ""},
      {"file link to nothing", "mkdir dest/sub && ln -s ../../victim/nuevo.bin dest/sub/a.bin", "dest", "%f", ""},
      {"hard link: replaced, not written through", "mkdir dest/sub && ln victim/a.bin dest/sub/a.bin", "dest", "",
       "dest/sub/a.bin"},
      {"FIFO", "mkdir dest/sub && mkfifo dest/sub/a.bin", "dest", "%f", ""},
      {"the extraction folder itself a link (the user's path)", "ln -s victim enlace", "enlace", "",
       "victim/sub/a.bin"},
      {"a link above the extraction folder", "ln -s victim enlace", "enlace/dest", "", "victim/dest/sub/a.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string package = dir / "PAQ.EXE";
    WritePackage(package, {{"antes.txt", "antes"}, {"sub\\a.bin", "nuevo"}, {"despues.txt", "despues"}});
    ASSERT_TRUE(os::CreateDir(dir / "dest"));
    ASSERT_TRUE(os::CreateDir(dir / "victim"));
    WriteFile(dir / "victim\\a.bin", "victima");
    ASSERT_EQ(std::system(("cd '" + Native(dir.Path()) + "' && " + c.plant).c_str()), 0);
    const std::set<std::string> victimBefore = ListTree(dir / "victim");
    const std::string dest = dir / c.extractPath;
    archive::TExtractor x;
    x.SetFileName(package);
    x.SetExtractPath(dest);
    x.SetRestoreAction(archive::raOverwrite);
    const std::vector<std::string> errors = ExtractGoingOn(x);
    EXPECT_EQ(x.OperationResult(), 1);
    std::string expected = c.text;
    if (expected == "%d") expected = cannotCreateDir + " " + dest + "\\sub\\";
    if (expected == "%f") expected = archive::FormatText(messages.Messages().CannotCreateFile, {dest + "\\sub\\a.bin"});
    EXPECT_EQ(errors, expected.empty() ? std::vector<std::string>() : std::vector<std::string>{expected});
    EXPECT_EQ(ReadFile(dest + "\\antes.txt"), "antes");
    EXPECT_EQ(ReadFile(dest + "\\despues.txt"), "despues");
    if (!c.written.empty()) {
      std::string written = c.written;
      std::replace(written.begin(), written.end(), '/', '\\');
      EXPECT_EQ(ReadFile(dir / written), "nuevo");
    }
    // The victim's files: unchanged unless the user's own path leads there.
    if (c.written.rfind("victim/", 0) != 0) {
      EXPECT_EQ(ReadFile(dir / "victim\\a.bin"), "victima");
      EXPECT_EQ(ListTree(dir / "victim"), victimBefore);
    }
    // No temporary name left anywhere.
    for (const std::string& name : ListTree(dir.Path())) EXPECT_EQ(name.find("~"), std::string::npos) << name;
    ASSERT_EQ(std::system(("cd '" + Native(dir.Path()) + "' && find . -type l -delete").c_str()), 0);
  }
}

// The folder of consecutive files is held from one file to the next, not walked again: a
// folder removed or renamed between two of its files and replaced by a link is never
// followed. A removed folder refuses the next file; a renamed one still holds it (the
// folder held is the one that was entered); the next folder walked by name meets the link
// and is refused. (Windows holds every level without delete sharing, so none of them can
// be swapped there.)
TEST(HostileDestination, AFolderSwappedForALinkDuringTheExtractionIsNotFollowed) {
  archive::TExtractor messages;
  const std::string cannotCreateDir = messages.Messages().CannotCreateDir;
  struct Case {
    std::string what;
    std::string swap;    // sh commands run in the test folder after sub\a.bin is staged
    bool secondRefused;  // sub\b.bin refused; otherwise written to movido\b.bin
  };
  // Removed, the folder takes sub\a.bin's staged file with it: the commit cannot put it in
  // place, and nothing of the package is.
  const Case cases[] = {
      {"folder removed, a link in its place", "rm -r dest/sub && ln -s ../victim dest/sub", true},
      {"folder renamed, a link in its place", "mv dest/sub dest/movido && ln -s ../victim dest/sub", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string package = dir / "PAQ.EXE";
    WritePackage(package, {{"sub\\a.bin", "a"}, {"sub\\b.bin", "b"}, {"sub\\hondo\\c.bin", "c"}, {"z.txt", "z"}});
    ASSERT_TRUE(os::CreateDir(dir / "dest"));
    ASSERT_TRUE(os::CreateDir(dir / "victim"));
    WriteFile(dir / "victim\\a.bin", "victima");
    const std::set<std::string> victimBefore = ListTree(dir / "victim");
    const std::string dest = dir / "dest";
    archive::TExtractor x;
    x.SetFileName(package);
    x.SetExtractPath(dest);
    x.SetRestoreAction(archive::raOverwrite);
    x.OnFileExtracted = [&](archive::TObject*, const archive::TFileEntry& e, const std::string&) {
      if (e.Name == "sub\\a.bin") {
        ASSERT_EQ(std::system(("cd '" + Native(dir.Path()) + "' && " + c.swap).c_str()), 0);
      }
    };
    const std::vector<std::string> errors = ExtractGoingOn(x);
    EXPECT_EQ(x.OperationResult(), c.secondRefused ? -1 : 1);
    std::vector<std::string> expected;
    if (c.secondRefused)
      expected.push_back(archive::FormatText(messages.Messages().CannotCreateFile, {dest + "\\sub\\b.bin"}));
    else
      EXPECT_EQ(ReadFile(dest + "\\movido\\b.bin"), "b");
    expected.push_back(cannotCreateDir + " " + dest + "\\sub\\hondo\\");
    if (c.secondRefused)
      expected.push_back(archive::FormatText(messages.Messages().CannotCreateFile, {dest + "\\sub\\a.bin"}));
    EXPECT_EQ(errors, expected);
    if (c.secondRefused)
      EXPECT_FALSE(os::EntryExists(dest + "\\z.txt"));
    else
      EXPECT_EQ(ReadFile(dest + "\\z.txt"), "z");
    EXPECT_EQ(ReadFile(dir / "victim\\a.bin"), "victima");
    EXPECT_EQ(ListTree(dir / "victim"), victimBefore);
    for (const std::string& name : ListTree(dir.Path())) EXPECT_EQ(name.find("~"), std::string::npos) << name;
    ASSERT_EQ(std::system(("cd '" + Native(dir.Path()) + "' && find . -type l -delete").c_str()), 0);
  }
}
#endif

// An entry that names the package itself or one of its segment files, where the package
// lies in the extraction folder: refused before anything is written (writing it would
// destroy the package while it is read), and the package still extracts completely.
TEST(HostileDestination, ThePackageItselfIsNeverATarget) {
  TempDir dir;
  const std::string first = dir / "DATOS.EXE";
  archive::ArchiveOptions options;
  options.BlockSize = 4096;
  options.SegmentSize = 9000;
  WriteFilesPackage(first,
                    {{"DATOS.EXE", Bytes("sustituto")},
                     {"DATOS.001", Bytes("sustituto")},
                     {"grande.bin", NoiseContent(12000, 5)},
                     {"datos.002", Bytes("sustituto")}},
                    options);
  ASSERT_TRUE(os::FileExists(dir / "DATOS.001"));
  std::vector<std::pair<std::string, std::string>> segments;
  for (const char* name : {"DATOS.EXE", "DATOS.001", "DATOS.002"})
    if (os::FileExists(dir / name)) segments.push_back({name, ReadFile(dir / name)});
  archive::TExtractor x;
  x.SetFileName(first);
  x.SetStartOffset(archive::ReadArchiveOffset(first));
  x.SetExtractPath(dir.Path());
  x.SetRestoreAction(archive::raOverwrite);
  const std::vector<std::string> errors = ExtractGoingOn(x);
  EXPECT_EQ(x.OperationResult(), 1);
  std::vector<std::string> expected;
  for (const char* name : {"DATOS.EXE", "DATOS.001"})
    expected.push_back(archive::FormatText(x.Messages().CannotCreateFile, {dir / name}));
  // "datos.002" is the third segment where names ignore case (Windows).
  if (segments.size() == 3 && os::SameName("datos.002", "DATOS.002"))
    expected.push_back(archive::FormatText(x.Messages().CannotCreateFile, {dir / "datos.002"}));
  EXPECT_EQ(errors, expected);
  const std::vector<uint8_t> large = NoiseContent(12000, 5);
  EXPECT_TRUE(ReadFile(dir / "grande.bin") == std::string(large.begin(), large.end()));
  for (const auto& [name, bytes] : segments) EXPECT_TRUE(ReadFile(dir / name) == bytes) << name;
}

}  // namespace

// The extractor with the temporary file of a solid archive in view.
class SolidView : public archive::TExtractor {
 public:
  const std::string& TempFileName() const { return SolidTempFileName(); }
};

// A solid package whose one entry holds hostile bytes: the unpacked inner archive gets the
// same checks as any package, no temporary file outlives the failure, and an inner archive
// that calls itself solid is not unpacked again.
TEST(HostileSolid, InnerArchiveIsCheckedAndItsTemporaryFileRemoved) {
  TempDir dir;
  const std::string inner = dir / "INTERIOR.ARC";
  archive::ArchiveOptions innerOptions;
  innerOptions.WriteTrailer = false;
  WritePackage(inner, {{"dentro.txt", "dentro"}}, innerOptions);
  const std::string innerBytes = ReadFile(inner);
  struct Case {
    std::string what;
    std::string bytes;  // the solid entry's content
    std::string text;   // Open's failure; "" when it opens
  };
  std::string longSegment = innerBytes, selfSolid = innerBytes;
  archive::PutInt32(reinterpret_cast<uint8_t*>(longSegment.data()) + kSegmentSizeAt,
                    static_cast<int32_t>(innerBytes.size() + 1));
  selfSolid[kHeaderFlagsAt] = static_cast<char>(selfSolid[kHeaderFlagsAt] | archive::hfSolid);
  const Case cases[] = {
      {"no archive", std::string(400, 'x'), "Firma Erronea: el archivo \"%s\" no es valido"},
      {"segment past the end of the inner file", longSegment, "%r"},
      {"an inner archive that says it is solid", selfSolid, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string package = dir / "SOLIDO.EXE";
    WritePackage(package, {{"SOLIDO.ARC", c.bytes}});
    PatchFile(package, kHeaderFlagsAt, {archive::hfOwnArchive | archive::hfLastSegment | archive::hfSolid});
    SolidView x;
    std::string temp;
    x.OnDisplayMessage = [&](archive::TObject*, const std::string&) { temp = x.TempFileName(); };
    x.SetFileName(package);
    x.SetExtractPath(dir / "dest");
    x.SetRestoreAction(archive::raOverwrite);
    const std::string failure = FailureText([&] { x.Open(); });
    ASSERT_FALSE(temp.empty());
    std::string expected = c.text;
    if (expected == "%r")
      expected = os::SysErrorMessage(os::kErrorHandleEof) + " (" + temp + ")";
    else
      expected = archive::FormatText(expected, {temp});
    EXPECT_EQ(failure, expected);
    if (failure.empty()) {
      // Unpacked once: the nested archive is read as it stands, its solid flag ignored.
      x.ExtractAll();
      EXPECT_EQ(ReadFile(dir / "dest\\dentro.txt"), "dentro");
      x.Close();
    }
    EXPECT_FALSE(x.IsOpen());
    EXPECT_FALSE(os::FileExists(temp)) << temp;
    EXPECT_EQ(x.FileName(), package);
  }
}

// The temporary file of a solid archive is private to its user, and the inner archive is
// read through the handle that wrote it: a file put in its place by name is never read.
// On POSIX the name can be moved away while the file is open (and a decoy put there); on
// Windows the open file is shared with nobody, so the move itself is refused.
TEST(HostileSolid, TemporaryFileIsPrivateAndReadThroughItsHandle) {
  TempDir dir;
  const std::string package = dir / "SOLIDO.EXE";
  archive::ArchiveOptions options;
  options.Solid = true;
  WritePackage(package, {{"uno.txt", "uno"}}, options);
  SolidView x;
  x.SetFileName(package);
  x.SetExtractPath(dir / "dest");
  x.SetRestoreAction(archive::raOverwrite);
  std::string temp, moved;
  bool renamed = false;
  x.OnFileProgress = [&](archive::TObject*, int) {
    if (!temp.empty() || x.TempFileName().empty()) return;
    temp = x.TempFileName();
#ifndef _WIN32
    std::string native = temp;
    std::replace(native.begin(), native.end(), '\\', '/');
    struct stat st {};
    ASSERT_EQ(stat(native.c_str(), &st), 0) << native;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << std::oct << (st.st_mode & 0777);
#endif
    moved = temp + ".movido";
    renamed = os::RenameFile(temp, moved);
    if (renamed) WriteFile(temp, std::string(400, 'x'));  // not an archive
  };
  x.Open();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(x.FileName(), temp);
#ifdef _WIN32
  EXPECT_FALSE(renamed);
#else
  EXPECT_TRUE(renamed);
#endif
  x.ExtractAll();
  EXPECT_EQ(ReadFile(dir / "dest\\uno.txt"), "uno");
  x.Close();
  EXPECT_FALSE(os::FileExists(temp));
  if (renamed) os::DeleteFile(moved);
}

// A failure of the solid unpack goes through the error dispatch as a file's does: OnError,
// the error action, the error dialog. The inner archive is nothing without its entry, so
// nothing goes on: a failure the user was told of ends Open quietly, any other leaves it
// with its own text. No temporary file remains.
TEST(HostileSolid, UnpackFailureGoesThroughTheErrorDispatch) {
  TempDir dir;
  const std::string package = dir / "SOLIDO.EXE";
  archive::ArchiveOptions options;
  options.Solid = true;
  WritePackage(package, {{"uno.txt", "uno"}}, options);
  // The solid entry's first block checksum.
  PatchFile(package, archive::ReadArchiveOffset(package) + SolidBlockCheckAt(), {0, 0, 0, 0});
  struct Case {
    std::string what;
    bool handler;                  // an OnError that answers Action
    archive::TErrorAction action;  // the handler's answer, else the property
    bool dialogs;                  // error dialogs that answer Answer
    archive::DialogAnswer answer;
    std::string ending;  // "abort" (silent) or the failure's text
  };
  const Case cases[] = {
      {"OnError stops", true, archive::eaAbort, false, archive::DialogAnswer::No, "abort"},
      {"OnError goes on", true, archive::eaContinue, false, archive::DialogAnswer::No, "abort"},
      {"no handler, eaAbort", false, archive::eaAbort, false, archive::DialogAnswer::No, kBadCRC},
      {"no handler, eaContinue", false, archive::eaContinue, false, archive::DialogAnswer::No, kBadCRC},
      {"eaAsk without dialogs", false, archive::eaAsk, false, archive::DialogAnswer::No, kBadCRC},
      {"error dialog, No", false, archive::eaAsk, true, archive::DialogAnswer::No, "abort"},
      {"error dialog, Yes", false, archive::eaAsk, true, archive::DialogAnswer::Yes, "abort"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SolidView x;
    x.SetFileName(package);
    x.SetErrorAction(c.handler ? archive::eaAsk : c.action);
    std::vector<std::string> told;
    if (c.handler) {
      x.OnError = [&](archive::TObject*, const Exception& e, const archive::TFileEntry& entry,
                      archive::TErrorAction& action) {
        told.push_back(entry.Name + ": " + e.Message);
        action = c.action;
      };
    }
    ScriptedDialogs dialogs;
    dialogs.Answers = {c.answer};
    if (c.dialogs) x.SetDialogs(&dialogs);
    std::string temp;
    x.OnDisplayMessage = [&](archive::TObject*, const std::string&) { temp = x.TempFileName(); };
    std::string ending;
    try {
      x.Open();
    } catch (const EAbort&) {
      ending = "abort";
    } catch (const Exception& e) {
      ending = e.Message;
    }
    EXPECT_EQ(ending, c.ending);
    EXPECT_EQ(told, c.handler ? std::vector<std::string>{"SOLIDO.ARC: " + kBadCRC} : std::vector<std::string>());
    EXPECT_EQ(dialogs.Prompts, c.dialogs ? std::vector<std::string>{"error " + kBadCRC} : std::vector<std::string>());
    EXPECT_FALSE(x.IsOpen());
    EXPECT_FALSE(x.IsBusy());
    ASSERT_FALSE(temp.empty());
    EXPECT_FALSE(os::FileExists(temp)) << temp;
    EXPECT_EQ(x.FileName(), package);
  }
}
