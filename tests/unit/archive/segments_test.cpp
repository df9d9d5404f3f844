// Archives split over segment files, and solid archives unpacked through a temporary file.
#include <gtest/gtest.h>

#include <algorithm>

#include "archive/byte_io.h"
#include "archive/exceptions.h"
#include "archive/trailer.h"
#include "os/file.h"
#include "os/fs.h"
#include "os/path.h"
#include "os/text.h"
#include "tests/unit/archive/hostile_fixture.h"

namespace {

using namespace archive_test;

// Three files; the middle one (five raw blocks of 4096 bytes) spans three segments.
class Segments : public ::testing::Test {
 protected:
  void SetUp() override {
    first_ = dir_ / "DATOS.EXE";
    archive::ArchiveOptions options = ReferenceOptions();
    options.BlockSize = 4096;
    options.SegmentSize = 9000;
    files_ = WriteFiles(first_, Files(), options).Files;

    log_.Attach(x_);
    x_.OnSegmentChanged = [this](archive::TObject*) { ++segmentChanges_; };
    x_.SetFileName(first_);
    x_.SetStartOffset(archive::ReadArchiveOffset(first_));
    x_.SetExtractPath(dir_ / "dest");
    x_.SetRestoreAction(archive::raOverwrite);
  }
  static std::vector<std::pair<std::string, std::vector<uint8_t>>> Files() {
    return {{"a.txt", Bytes("primero")}, {"grande.bin", NoiseContent(20000, 11)}, {"z.txt", Bytes("último")}};
  }
  void ExpectExtracted() {
    for (const auto& [name, content] : Files())
      EXPECT_EQ(ReadFile(dir_ / ("dest\\" + name)), std::string(content.begin(), content.end())) << name;
  }

  TempDir dir_;
  std::string first_;
  std::vector<std::string> files_;
  EventLog log_;
  ScriptedDialogs dialogs_;
  int segmentChanges_ = 0;
  archive::TExtractor x_;
};

TEST_F(Segments, WriterNamesAndHeaders) {
  ASSERT_EQ(files_.size(), 3u);
  EXPECT_EQ(files_[1], dir_ / "DATOS.001");
  EXPECT_EQ(files_[2], dir_ / "DATOS.002");
  for (size_t i = 0; i < files_.size(); ++i) {
    SCOPED_TRACE(files_[i]);
    const std::string bytes = ReadFile(files_[i]);
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const int64_t start = i == 0 ? archive::ReadArchiveOffset(first_) : 0;
    EXPECT_EQ(archive::GetInt32(p + start + archive::kArchiveIdAt), 27229046);
    EXPECT_LE(archive::GetInt32(p + start + archive::kSegmentSizeAt), 9000);
    EXPECT_EQ(archive::GetInt32(p + start + archive::kSegmentNumberAt), static_cast<int32_t>(i + 1));
    EXPECT_EQ((p[start + archive::kHeaderFlagsAt] & archive::hfLastSegment) != 0, i == 2);
  }
  // Only the first file, the installer, carries the trailer.
  EXPECT_NE(archive::ReadArchiveOffset(first_), 0);
  EXPECT_EQ(archive::ReadArchiveOffset(files_[1]), 0);
}

TEST_F(Segments, FileSpanningThreeSegmentsExtractsWhole) {
  x_.Open();
  EXPECT_EQ(x_.Header().SegmentNumber, 1);  // Totals beyond SegmentTotals: no search
  x_.ExtractAll();
  EXPECT_EQ(x_.OperationResult(), 1);
  ExpectExtracted();
  EXPECT_EQ(segmentChanges_, 2);
  EXPECT_EQ(log_.Count("extracted "), 3u);
  EXPECT_EQ(log_.Progress.front(), 0);
  EXPECT_EQ(log_.Progress.back(), 100);

  // Verifying and enumerating walk the same segments; skipping crosses them too.
  x_.VerifyAll();
  EXPECT_EQ(x_.OperationResult(), 1);
  EXPECT_EQ(segmentChanges_, 5);  // back to segment 1, then on to 2 and 3
  log_.Events.clear();
  x_.Enumerate();
  EXPECT_EQ(log_.Count("entry "), 3u);
  EXPECT_EQ(log_.Progress.back(), 100);
}

TEST_F(Segments, OpeningAMiddleSegmentLocatesTheLast) {
  x_.SetFileName(files_[1]);
  x_.Open();
  EXPECT_EQ(x_.Header().SegmentNumber, 3);
  EXPECT_EQ(x_.FileName(), files_[2]);
}

TEST_F(Segments, LastSegmentElsewhereIsAskedFor) {
  const std::string moved = dir_ / "ULTIMO.BIN";
  ASSERT_TRUE(os::RenameFile(files_[2], moved));
  x_.SetDialogs(&dialogs_);
  std::vector<std::string> answers = {first_, moved};  // the first answer is not the last segment
  x_.OnLocateLastSegment = [&](archive::TObject*, std::string& path) {
    path = answers.front();
    answers.erase(answers.begin());
  };
  x_.SetFileName(files_[1]);
  x_.Open();
  EXPECT_EQ(x_.Header().SegmentNumber, 3);
  EXPECT_EQ(dialogs_.MessageBoxes, std::vector<std::string>{Es("¡ Este no es el último segmento !")});

  // Without a handler or dialogs the prompt is refused with the engine's text.
  x_.Close();
  x_.OnLocateLastSegment = nullptr;
  x_.SetDialogs(nullptr);
  x_.SetFileName(files_[1]);
  EXPECT_EQ(FailureText([&] { x_.Open(); }), "Localiza el ultimo segmento del archivo DATOS");
}

TEST_F(Segments, MissingSegmentIsAskedForByFile) {
  const std::string moved = dir_ / "SEGUNDO.BIN";
  ASSERT_TRUE(os::RenameFile(files_[1], moved));
  x_.SetErrorAction(archive::eaAbort);
  x_.OnError = nullptr;
  x_.Open();
  // No dialogs: refused with the engine's text (inside the file being copied).
  EXPECT_EQ(FailureText([&] { x_.ExtractAll(); }), Es("No es el segmento Nº: 2 del archivo DATOS!"));
  // The file dialog: a wrong file first (warned), then the right one.
  x_.SetDialogs(&dialogs_);
  dialogs_.Inputs = {{true, first_}, {true, moved}};
  x_.ExtractAll();
  ExpectExtracted();
  EXPECT_EQ(dialogs_.Prompts, (std::vector<std::string>{"Introduzca Directorio del archivo.",
                                                        Es("No es el segmento Nº: 2 del archivo DATOS!"),
                                                        "Introduzca Directorio del archivo."}));
  // Cancel: a silent abort.
  dialogs_.Inputs = {{false, ""}};
  EXPECT_THROW(x_.ExtractAll(), EAbort);
}

TEST_F(Segments, ContinuationOfAnotherFileIsRefused) {
  // The continuation entry at the start of segment 2 names another file, in a package
  // without seals (a sealed segment 2 changed so is refused whole, see seal_test.cpp).
  PatchFile(first_, archive::ReadArchiveOffset(first_) + archive::kReservedAt,
            std::vector<uint8_t>(archive::kReservedSize, 0));
  PatchFile(files_[1], archive::kHeaderFixedSize + archive::kEntryNameAt, Bytes("G"));
  x_.SetErrorAction(archive::eaAbort);
  x_.OnError = nullptr;
  x_.Open();
  EXPECT_EQ(FailureText([&] { x_.ExtractAll(); }), "El segmento no es el siguente en la sequencia");
  // The file of the first segment was staged, never put in place.
  EXPECT_FALSE(os::EntryExists(dir_ / "dest\\a.txt"));
  EXPECT_FALSE(os::EntryExists(dir_ / "dest")) << "the folder this run created is removed again";
}

TEST_F(Segments, SingleSegmentOptionStaysInTheOpenFile) {
  x_.SetFileName(files_[1]);
  x_.SetOptions(archive::TOptions(x_.Options()).Include(archive::oOpenSingleSegment));
  x_.Open();
  EXPECT_EQ(x_.Header().SegmentNumber, 2);
  x_.Enumerate();
  EXPECT_EQ(segmentChanges_, 0);
  EXPECT_EQ(log_.Events, (std::vector<std::string>{"beforeOpen", "afterOpen", "start", "entry grande.bin", "finish"}));
  // Files, not bytes: the step of an entry comes before it is counted as done.
  EXPECT_EQ(log_.Progress, (std::vector<int>{0, 0}));
}

// With its files held (the first handed over open, as the installer does), every segment
// is read through the handle that first looked at it: another archive's files put in
// their place afterwards are refused (Windows: no delete sharing) or never read (POSIX).
TEST_F(Segments, HeldFilesAreReadThroughTheHandleThatFirstLookedAtThem) {
  os::File first;
  ASSERT_TRUE(first.Open(first_, os::Access::Read, os::Share::DenyWrite, os::Disposition::OpenExisting));
  x_.HoldArchiveFile(std::move(first));
  x_.Open();
  x_.ExtractAll();
  ASSERT_EQ(x_.OperationResult(), 1);
  x_.Close();

  archive::ArchiveOptions options = ReferenceOptions();  // the same archive id
  options.BlockSize = 4096;
  options.SegmentSize = 9000;
  const std::vector<std::string> others =
      WriteFiles(dir_ / "OTRO.EXE",
                 {{"a.txt", Bytes("ajeno!!")}, {"grande.bin", NoiseContent(20000, 12)}, {"z.txt", Bytes("ajeno!")}},
                 options)
          .Files;
  ASSERT_EQ(others.size(), files_.size());
  bool replaced = true;
  for (size_t i = 0; i < files_.size() && replaced; ++i)
    replaced = os::DeleteFile(files_[i]) && os::RenameFile(others[i], files_[i]);
#ifdef _WIN32
  EXPECT_FALSE(replaced) << "a held segment file was deleted";
#else
  ASSERT_TRUE(replaced);
#endif
  x_.Open();
  x_.ExtractAll();
  EXPECT_EQ(x_.OperationResult(), 1);
  ExpectExtracted();
}

// Each segment read alone (oOpenSingleSegment) continues the file that the one before
// left, at its offset; a part that fails leaves that file as it was.
TEST_F(Segments, PartsReadAloneContinueTheFileThere) {
  const std::string dest = dir_ / "dest", large = dest + "\\grande.bin";
  auto extractAlone = [&](size_t k) {
    archive::TExtractor x;
    x.SetFileName(files_[k]);
    if (k == 0) x.SetStartOffset(archive::ReadArchiveOffset(first_));
    x.SetOptions(archive::TOptions(x.Options()).Include(archive::oOpenSingleSegment));
    x.SetExtractPath(dest);
    x.SetRestoreAction(archive::raOverwrite);
    x.SetErrorAction(archive::eaAbort);
    x.Open();
    const std::string failure = FailureText([&] { x.ExtractAll(); });
    x.Close();
    return failure;
  };
  ASSERT_EQ(files_.size(), 3u);
  EXPECT_EQ(extractAlone(0), "");
  const std::string firstPart = ReadFile(large);
  EXPECT_GT(firstPart.size(), 0u);
  EXPECT_LT(firstPart.size(), 20000u);
  // A damaged block in the second segment: the first part stays as it was.
  const std::string second = ReadFile(files_[1]);
  std::string damaged = second;
  damaged[damaged.size() - 50] = static_cast<char>(~damaged[damaged.size() - 50]);
  WriteFile(files_[1], damaged);
  EXPECT_EQ(extractAlone(1), x_.Messages().BadCRC);
  EXPECT_TRUE(ReadFile(large) == firstPart);
  WriteFile(files_[1], second);
  EXPECT_EQ(extractAlone(1), "");
  EXPECT_EQ(extractAlone(2), "");
  ExpectExtracted();
  EXPECT_EQ(ListTree(dest), (std::set<std::string>{"a.txt", "grande.bin", "z.txt"}));
}

// ---- solid archives -------------------------------------------------------------------

// The extractor with its temporary file's name in view.
class SolidExtractor : public archive::TExtractor {
 public:
  const std::string& TempFileName() const { return SolidTempFileName(); }
};

class Solid : public ::testing::Test {
 protected:
  void SetUp() override {
    package_ = dir_ / "SOLIDO.EXE";
    archive::ArchiveOptions options = ReferenceOptions();
    options.Solid = true;
    WritePackage(package_, {{"uno.txt", "uno"}, {"Datos\\dos.txt", std::string(100000, 'd')}}, options);
    EXPECT_EQ(Listing(dir_.Path()), std::vector<std::string>{"SOLIDO.EXE"});  // the writer's own temporary is gone
    log_.Attach(x_);
    x_.OnDisplayMessage = [this](archive::TObject*, const std::string&) {
      if (!x_.TempFileName().empty()) temp_ = x_.TempFileName();
    };
    x_.SetFileName(package_);
    x_.SetStartOffset(archive::ReadArchiveOffset(package_));
    x_.SetExtractPath(dir_ / "dest");
    x_.SetRestoreAction(archive::raOverwrite);
  }

  TempDir dir_;
  std::string package_;
  std::string temp_;
  EventLog log_;
  SolidExtractor x_;
};

TEST_F(Solid, ExtractsThroughATemporaryFileRemovedOnClose) {
  std::vector<std::string> log;
  x_.OnAddToLog = [&](archive::TObject*, const std::string& text) { log.push_back(text); };
  const archive::TOptions options =
      archive::TOptions(x_.Options()).Include(archive::oCompress).Include(archive::oCreateSolidArchives);
  x_.SetOptions(options);
  x_.Open();
  EXPECT_EQ(log.front(), "Descomprimiendo archivo solido...");
  EXPECT_EQ(log_.Progress.back(), 50);  // the unpack counts 0..50
  const std::string temp = x_.FileName();
  EXPECT_EQ(temp, temp_);
  EXPECT_EQ(os::ExtractFileName(temp).substr(0, 8), "~Archiv-");
  EXPECT_TRUE(os::FileExists(temp));
  EXPECT_EQ(x_.Header().HeaderFlags & archive::hfSolid, 0);  // the inner archive
  EXPECT_FALSE(x_.Options().Contains(archive::oCompress));
  x_.ExtractAll();
  EXPECT_EQ(ReadFile(dir_ / "dest\\uno.txt"), "uno");
  EXPECT_EQ(ReadFile(dir_ / "dest\\Datos\\dos.txt"), std::string(100000, 'd'));
  x_.Close();
  EXPECT_FALSE(os::FileExists(temp));
  EXPECT_EQ(x_.FileName(), package_);
  EXPECT_TRUE(x_.Options() == options);
}

TEST_F(Solid, NoTemporaryFileRemainsAfterAFailure) {
  // A failure after the unpack (the application's handler) closes the archive.
  x_.OnAfterOpen = [](archive::TObject*) { throw Exception("fallo"); };
  EXPECT_THROW(x_.Open(), Exception);
  EXPECT_FALSE(x_.IsOpen());
  ASSERT_FALSE(temp_.empty());
  EXPECT_FALSE(os::FileExists(temp_));
  EXPECT_EQ(x_.FileName(), package_);

  // A damaged solid entry fails the unpack itself, told through OnError.
  x_.OnAfterOpen = nullptr;
  temp_.clear();
  PatchFile(package_, archive::ReadArchiveOffset(package_) + SolidBlockCheckAt(), {0x00, 0x00, 0x00, 0x00});
  EXPECT_THROW(x_.Open(), EAbort);
  EXPECT_EQ(log_.Count("error CRC incorrecto: los datos dentro del archivo estan corrompidos"), 1u);
  ASSERT_FALSE(temp_.empty());
  EXPECT_FALSE(os::FileExists(temp_));
}

TEST_F(Solid, EveryOperationStartsWithoutTheResultOfTheOneBefore) {
  // A failed extraction leaves -1; the unpack of the next Open must not report it again.
  x_.SetErrorAction(archive::eaAbort);
  x_.OnError = [](archive::TObject*, const Exception&, const archive::TFileEntry&, archive::TErrorAction& action) {
    action = archive::eaAbort;
  };
  x_.SetExtractPath(package_);  // a file: no folder can be created below it
  x_.Open();
  EXPECT_THROW(x_.ExtractAll(), EAbort);
  EXPECT_EQ(x_.OperationResult(), -1);
  x_.Close();

  std::vector<int> seen;
  x_.OnStartOperation = [&](archive::TObject*) { seen.push_back(x_.OperationResult()); };
  x_.OnFinishOperation = [&](archive::TObject*) { seen.push_back(x_.OperationResult()); };
  x_.SetExtractPath(dir_ / "dest");
  x_.Open();
  EXPECT_EQ(seen, (std::vector<int>{0, 0}));  // the unpack: started and finished without a result
  x_.ExtractAll();
  EXPECT_EQ(seen, (std::vector<int>{0, 0, 0, 1}));
  x_.Close();
}

TEST_F(Solid, ATemporaryFileThatCannotBeDeletedNeverFailsTheClose) {
  // The Windows read-only attribute stops the delete (we run as root, so Unix permissions
  // would not).
  std::vector<std::string> log;
  x_.OnAddToLog = [&](archive::TObject*, const std::string& text) { log.push_back(text); };
  x_.Open();
  const std::string temp = x_.FileName();
  x_.ExtractAll();
  EXPECT_EQ(x_.OperationResult(), 1);
  ASSERT_TRUE(os::SetAttributes(temp, os::faReadOnly));
  EXPECT_NO_THROW(x_.Close());
  EXPECT_FALSE(x_.IsOpen());
  EXPECT_EQ(x_.FileName(), package_);
  EXPECT_EQ(ReadFile(dir_ / "dest\\uno.txt"), "uno");
  ASSERT_TRUE(os::FileExists(temp));
  // Windows deletes it at the next start (the tests run as an administrator); POSIX cannot.
#ifdef _WIN32
  const char* expected = "No se pudo borrar el archivo temporal %s: se borrara al reiniciar el sistema";
#else
  const char* expected = "No se pudo borrar el archivo temporal %s";
#endif
  EXPECT_EQ(log.back(), archive::FormatText(expected, {temp}));
  ASSERT_TRUE(os::SetAttributes(temp, 0));
  EXPECT_TRUE(os::DeleteFile(temp));

  // Opened again, the package unpacks into a new temporary file and closes cleanly.
  x_.Open();
  EXPECT_NE(x_.FileName(), package_);
  x_.Close();
  EXPECT_FALSE(os::FileExists(temp_));
}

}  // namespace
