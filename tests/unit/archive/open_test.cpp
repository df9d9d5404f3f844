// Opening and closing, the header's accept and reject cases, the busy guard and the
// progress of operations.
#include <gtest/gtest.h>

#include <algorithm>

#include "archive/exceptions.h"
#include "archive/format.h"
#include "archive/trailer.h"
#include "os/fs.h"
#include "os/text.h"
#include "tests/unit/archive/archive_fixture.h"

namespace {

using namespace archive_test;

// Gives the text of the failure Open raises, compared with an expected text that is empty when the
// archive should open.
std::string OpenFailure(archive::TExtractor& x) {
  return FailureText([&] { x.Open(); });
}

TEST(Open, AcceptsAndRejectsHeaders) {
  TempDir dir;
  const std::string badSignature = "Firma Erronea: el archivo \"%s\" no es valido";
  struct Case {
    const char* what;
    const char* fileName;
    int32_t version;
    bool trailer;
    bool otherSignature;  // the application expects another signature
    std::string failure;  // "" = opens
  };
  const Case cases[] = {
      {"version 1", "A.EXE", 1, true, false, ""},
      {"version 0", "B.EXE", 0, true, false, ""},
      {"version 2", "C.EXE", 2, true, false, Es("Versión desconocida")},
      {"expected signature differs", "D.EXE", 1, true, true, badSignature},
      {"no trailer", "E.EXE", 1, false, false, badSignature},
      {"lower-case exe uses the start offset", "F.exe", 1, true, false, ""},
      {"extension 001 never does", "G.001", 1, true, false, badSignature},
  };
  for (const Case& c : cases) {
    const std::string path = dir / c.fileName;
    archive::ArchiveOptions options = ReferenceOptions();
    options.Version = c.version;
    options.WriteTrailer = c.trailer;
    WritePackage(path, {{"a.txt", "uno"}}, options);
    archive::TExtractor x;
    if (c.otherSignature) x.OnGetSignature = [](archive::TObject*, int32_t& signature) { signature = 1234; };
    x.SetFileName(path);
    // The start offset comes from the trailer; with no trailer it is 0, as the last check of the
    // loop shows.
    x.SetStartOffset(archive::ReadArchiveOffset(path));
    // FormatText puts the path in place of %s; an empty failure stays empty, so the IsOpen check
    // below expects an open archive exactly when no failure is expected.
    std::string expected = archive::FormatText(c.failure, {path});
    EXPECT_EQ(OpenFailure(x), expected) << c.what;
    EXPECT_EQ(x.IsOpen(), expected.empty()) << c.what;
    if (!c.trailer) {
      EXPECT_EQ(x.StartOffset(), 0) << c.what;
    }
  }
}

TEST(Open, RefusalsAndEvents) {
  TempDir dir;
  const std::string path = dir / "PAQ.EXE";
  archive::ArchiveOptions options;
  options.Comment = "Comentario";
  WritePackage(path, {{"a.txt", "uno"}}, options);

  EventLog log;
  std::string comment;
  archive::TExtractor x;
  // Whatever the language, the built-in texts are the Spanish table.
  x.Messages().FileNameNeeded = "changed";
  x.SetLanguage(archive::lgEnglish);
  EXPECT_EQ(OpenFailure(x), "\"Extractor\" necesita la propiedad \"Nombre Archivo\"");
  x.SetFileName(dir / "FALTA.EXE");
  // A file that does not exist is refused with the creation text, before any event handler is
  // attached.
  EXPECT_EQ(OpenFailure(x), "Este componente no puede crear un archivo");

  log.Attach(x);
  x.OnShowComment = [&](archive::TObject*, const std::string& text) { comment = text; };
  // This refuses exactly the package written above, whose comment is "Comentario", so Open fails
  // and the archive stays closed.
  x.OnAcceptArchive = [](archive::TObject*, const archive::TArchiveHeader& h, bool& accept) {
    accept = h.Comment != "Comentario";
  };
  x.SetFileName(path);
  EXPECT_EQ(OpenFailure(x), "El archivo no puede usarse");
  EXPECT_FALSE(x.IsOpen());

  x.OnAcceptArchive = nullptr;
  // Clearing the log keeps only the events of the Open calls below, so a single before/after pair
  // shows the second Open did nothing.
  log.Events.clear();
  x.Open();
  EXPECT_EQ(comment, "Comentario");
  x.Open();  // open already: nothing happens, no event
  EXPECT_EQ(log.Events, (std::vector<std::string>{"beforeOpen", "afterOpen"}));

  x.SetFileName(path);  // the same text does not close the archive
  EXPECT_TRUE(x.IsOpen());
  x.SetFileName(dir / "OTRO.EXE");  // another text does
  EXPECT_FALSE(x.IsOpen());
  EXPECT_EQ(log.Events.back(), "afterClose");
}

TEST(Operations, RefusedOnAClosedArchiveAndWithoutExtractPath) {
  TempDir dir;
  archive::TExtractor x;
  x.SetFileName(dir / "PAQ.EXE");
  EXPECT_THROW(x.Enumerate(), archive::EArchiver);
  x.SetExtractPath(dir.Path());
  EXPECT_THROW(x.ExtractAll(), archive::EArchiver);
  x.SetExtractPath("");
  // The archive is still closed, yet the text is about the extraction path, so an empty path is
  // refused before the closed archive is.
  EXPECT_EQ(FailureText([&] { x.ExtractAll(); }), Es("Es necesario la trayectoria de extracción"));
}

TEST(BusyGuard, RequestsFromInsideAnOperationAreRefused) {
  TempDir dir;
  const std::string path = dir / "PAQ.EXE";
  WriteReferencePackage(path);
  ScriptedDialogs dialogs;
  archive::TExtractor x;
  x.SetDialogs(&dialogs);
  x.SetFileName(path);
  x.SetStartOffset(archive::ReadArchiveOffset(path));
  x.SetExtractPath(dir / "dest");
  x.SetRestoreAction(archive::raOverwrite);
  int entries = 0;
  x.OnEnumeration = [&](archive::TObject*, const archive::TFileEntry&) { ++entries; };
  bool inside = false;
  int steps = 0;
  // On the third progress step, and only once, four operations are asked for from inside
  // Enumerate; each must be refused with one busy message box, hence four equal texts.
  x.OnFileProgress = [&](archive::TObject*, int) {
    if (++steps != 3 || inside) return;
    inside = true;
    x.ExtractAll();
    x.Enumerate();
    x.Close();
    x.Open();
  };
  x.Open();
  x.Enumerate();
  const std::string busy = Es("Componente TExtractor esta Ocupado. Cancelar operación actual  y reintentar");
  EXPECT_EQ(dialogs.MessageBoxes, std::vector<std::string>(4, busy));
  EXPECT_EQ(entries, 5);  // the refused calls did nothing
  // ExtractAll was refused, so the destination folder was never created; Close was refused too, so
  // the archive stays open.
  EXPECT_FALSE(os::DirectoryExists(dir / "dest"));
  EXPECT_TRUE(x.IsOpen());

  // Without oShowBusyMessage the refusal is silent.
  x.SetOptions(archive::TOptions(x.Options()).Exclude(archive::oShowBusyMessage));
  dialogs.MessageBoxes.clear();
  // The flag and step count are reset so the same four nested calls are tried again, this time
  // with no box expected.
  inside = false;
  steps = 0;
  x.Enumerate();
  EXPECT_TRUE(dialogs.MessageBoxes.empty());
}

// Stored sizes chosen so that the percent after the first file is exactly x.5.
TEST(Progress, EnumerationRoundsHalvesToEven) {
  TempDir dir;
  struct Case {
    size_t first, second;
    std::vector<int> progress;
  };
  const Case cases[] = {
      {92, 692, {0, 12, 100}},   // 100 of 800 stored bytes: 12.5
      {292, 492, {0, 38, 100}},  // 300 of 800: 37.5
  };
  for (const Case& c : cases) {
    const std::string path = dir / "PAQ.EXE";
    // Different seeds make the two files' contents differ.
    std::vector<uint8_t> a = NoiseContent(c.first, 7), b = NoiseContent(c.second, 8);  // raw blocks
    WritePackage(path, {{"a", std::string(a.begin(), a.end())}, {"b", std::string(b.begin(), b.end())}});
    EventLog log;
    archive::TExtractor x;
    log.Attach(x);
    x.SetFileName(path);
    x.Open();
    x.Enumerate();
    // The first value is the start at 0, the middle one the rounded percent after the first file,
    // the last one 100 after the second.
    EXPECT_EQ(log.Progress, c.progress);
    EXPECT_EQ(log.Count("entry "), 2u);
  }
}

TEST(Progress, EnumerationInsideOpenCountsFromFiftyAndFillsTheCatalogue) {
  TempDir dir;
  const std::string path = dir / "PAQ.EXE";
  WriteReferencePackage(path);
  EventLog log;
  archive::TExtractor x;
  log.Attach(x);
  x.SetFileName(path);
  x.SetStartOffset(archive::ReadArchiveOffset(path));
  // With oMaintainFileDirectory, Open enumerates by itself; that enumeration's progress starts at
  // 50, not 0, and it fills FileList.
  x.SetOptions(archive::TOptions(x.Options()).Include(archive::oMaintainFileDirectory));
  size_t timings = 0;
  x.OnShowTiming = [&](archive::TObject*, os::TDateTime elapsed, os::TDateTime remaining) {
    ++timings;
    EXPECT_GE(elapsed, 0);
    EXPECT_GE(remaining, 0);
  };
  x.Open();
  ASSERT_EQ(log.Progress.size(), 6u);       // the start, then one step per entry
  EXPECT_EQ(timings, log.Progress.size());  // after every progress step
  EXPECT_EQ(log.Progress.front(), 50);
  EXPECT_EQ(log.Progress.back(), 100);
  EXPECT_TRUE(std::is_sorted(log.Progress.begin(), log.Progress.end()));
  ASSERT_EQ(x.FileList().size(), 5u);
  // Entry names keep the backslash separators stored in the package.
  EXPECT_EQ(x.FileList()[0].FileEntry.Name, "390-12\\Esquema_2012.XMD");
  EXPECT_EQ(x.FileList()[4].FileEntry.Name, "390-12\\_ QUOR390.INI _");
  x.Close();
  // Close empties the catalogue filled by Open.
  EXPECT_TRUE(x.FileList().empty());
}

}  // namespace

namespace {

TEST(Trailer, MissingShortAndForeignFiles) {
  TempDir dir;
  WriteFile(dir / "CORTO.EXE", "MZ");
  // Two bytes are too few to hold a trailer, so the offset is 0 and nothing is raised.
  EXPECT_EQ(archive::ReadArchiveOffset(dir / "CORTO.EXE"), 0);
  WriteFile(dir / "OTRO.EXE", std::string(100, 'x'));  // last 8 bytes carry another magic
  EXPECT_EQ(archive::ReadArchiveOffset(dir / "OTRO.EXE"), 0);
  const std::string missing = dir / "FALTA.EXE";
  // Unlike a short or foreign file, a missing file raises a failure.
  std::string failure = FailureText([&] { archive::ReadArchiveOffset(missing); });
  // Guards the substr below, which needs the text to be longer than the name plus " (" and ")".
  ASSERT_GT(failure.size(), missing.size() + 3);
  // The system's text, then " (name)" (the name upper-cased on Windows).
  EXPECT_EQ(os::UpperLocale(failure.substr(failure.size() - missing.size() - 3)),
            os::UpperLocale(" (" + missing + ")"));
}

TEST(Close, CreateReadOnlyRewritesTheHeaderFlag) {
  TempDir dir;
  const std::string path = dir / "PAQ.EXE";
  // WritePackage returns where the archive starts in the file, which places the header flag byte
  // below.
  const int64_t start = WritePackage(path, {{"a.txt", "uno"}}, ReferenceOptions());
  const std::string before = ReadFile(path);
  int updates = 0;
  {
    archive::TExtractor x;
    x.OnAfterHeaderUpdate = [&](archive::TObject*) { ++updates; };
    x.SetFileName(path);
    x.SetStartOffset(archive::ReadArchiveOffset(path));
    x.SetOptions(archive::TOptions(x.Options()).Include(archive::oCreateReadOnly));
    x.Open();
    x.Close();
    // The first Close marks the header read-only and reports one update.
    EXPECT_EQ(updates, 1);
    x.Open();  // already marked: no second rewrite
    x.Close();
    EXPECT_EQ(updates, 1);
  }
  const std::string after = ReadFile(path);
  // The header is rewritten in place, so the file keeps its size.
  ASSERT_EQ(after.size(), before.size());
  const size_t flags = start + archive::kHeaderFlagsAt;
  EXPECT_EQ(static_cast<uint8_t>(after[flags]), static_cast<uint8_t>(before[flags]) | archive::hfReadOnly);
  // Only the flag changed: the package's UserData and everything else stay.
  std::string expected = before;
  // Copying the new flag byte into the old content makes the comparison cover every other byte of
  // the file.
  expected[flags] = after[flags];
  EXPECT_EQ(after, expected);
}

}  // namespace
