// ExtractAll: destinations, restore actions, dates and attributes, the error dispatch,
// progress and abort.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "archive/exceptions.h"
#include "archive/trailer.h"
#include "os/datetime.h"
#include "os/fs.h"
#include "os/text.h"
#include "tests/unit/archive/archive_fixture.h"

namespace {

using namespace archive_test;

// The installer's settings: raOverwrite, oRestorePath, the package's own file.
class Extraction : public ::testing::Test {
 protected:
  // The package is read from the offset ReadArchiveOffset finds in INSTALAR.EXE, and the log is
  // attached before any operation, so every event of every later call is recorded in it.
  void SetUp() override {
    package_ = dir_ / "INSTALAR.EXE";
    WriteReferencePackage(package_);
    log_.Attach(x_);
    x_.SetFileName(package_);
    x_.SetStartOffset(archive::ReadArchiveOffset(package_));
    x_.SetRestoreAction(archive::raOverwrite);
    x_.SetExtractPath(dest());
  }
  // Every entry lands below dir_/AEAT; target joins names with a backslash, as the engine's own
  // paths are written.
  std::string dest() const { return dir_ / "AEAT"; }
  std::string target(const std::string& name) const { return dest() + "\\" + name; }

  // x_ is declared last, so it is destroyed first: the extractor lets go of the package before
  // dialogs_, log_ and the TempDir holding its files are torn down.
  TempDir dir_;
  std::string package_;
  EventLog log_;
  ScriptedDialogs dialogs_;
  archive::TExtractor x_;
};

TEST_F(Extraction, ReferencePackageEndToEnd) {
  std::vector<std::string> display, added;
  x_.OnDisplayMessage = [&](archive::TObject*, const std::string& text) { display.push_back(text); };
  x_.OnAddToLog = [&](archive::TObject*, const std::string& text) { added.push_back(text); };
  x_.Open();
  x_.ExtractAll();
  // One display message per entry of the reference package, five in all.
  ASSERT_EQ(display.size(), 5u);
  // The display shows the entry's bare name and its size, while the log line carries the full
  // destination path.
  EXPECT_EQ(display[0], "Extrayendo Esquema_2012.XMD (24724)");
  EXPECT_EQ(added[0], "Extrayendo " + target("390-12\\Esquema_2012.XMD") + " (24724)");
  EXPECT_EQ(x_.OperationResult(), 1);
  EXPECT_EQ(log_.Count("extract "), 5u);
  EXPECT_EQ(log_.Count("extracted "), 5u);
  ASSERT_EQ(log_.Progress.size(), 26u);  // the start, then one step per block
  EXPECT_EQ(log_.Progress.front(), 0);
  EXPECT_EQ(log_.Progress.back(), 100);
  // Progress never goes back between its 0 and its 100.
  EXPECT_TRUE(std::is_sorted(log_.Progress.begin(), log_.Progress.end()));
  EXPECT_EQ(log_.Events.back(), "finish");

  // The packed file date of the walk is compared with what FileAge reads back from each extracted
  // file.
  const int32_t packed = os::DateTimeToFileDate(ReferenceFileDate());
  for (const ReferenceFile& f : ReferenceFiles()) {
    SCOPED_TRACE(f.Name);
    const std::string path = target(f.Name);
    EXPECT_EQ(ReadFile(path), std::string(f.Content.begin(), f.Content.end()));
    // The walk's FileDate, 10 January 2013 11:52:54, is the file's time.
    EXPECT_EQ(os::FileAge(path), packed);
    // Attributes 2021 carry the read-only bit (on POSIX: no write bits).
    EXPECT_EQ((os::GetAttributes(path) & os::faReadOnly) != 0, (f.Attributes & 1) != 0);
  }
  os::DateTimeParts parts;
  ASSERT_TRUE(os::DecodeFileDate(packed, parts));
  // HHMMSS as one number: 11 * 10000 + 52 * 100 + 54 gives 115254.
  EXPECT_EQ(parts.Hour * 10000 + parts.Minute * 100 + parts.Second, 115254);

  // A second run overwrites the read-only files: their attribute is cleared first.
  x_.ExtractAll();
  EXPECT_EQ(x_.OperationResult(), 1);
  // log_ is not cleared between runs, so the count is the first run's 5 plus the second run's 5.
  EXPECT_EQ(log_.Count("extracted "), 10u);
}

TEST_F(Extraction, DestinationFolders) {
  struct Case {
    const char* name;
    std::string folder;
  };
  // A UNC name loses its leading backslashes and its server becomes a folder below dest(); a name
  // with only a server gives dest() itself.
  const Case cases[] = {
      {"390-12\\Esquema_2012.XMD", dest() + "\\390-12\\"},
      {"Esquema.XMD", dest() + "\\"},
      {"\\\\servidor-que-no-existe\\datos\\a\\x.txt", dest() + "\\servidor-que-no-existe\\datos\\a\\"},
      {"\\\\solo-servidor", dest() + "\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(x_.DestinationFolder(c.name), c.folder) << c.name;
  // A drive whose root does not exist: ExtractPath's drive when that one exists, else C.
  x_.SetExtractPath("Q:\\AEAT");
  // Neither R: nor Q: has a root here, so the folder falls back to drive C.
  EXPECT_EQ(x_.DestinationFolder("R:\\Modelos\\x.txt"), "C:\\Modelos\\");
  if (os::DirectoryExists("Z:\\")) {  // Wine maps Z: to the root of the host
    x_.SetExtractPath("Z:\\AEAT");
    EXPECT_EQ(x_.DestinationFolder("R:\\Modelos\\x.txt"), "Z:\\Modelos\\");
    EXPECT_EQ(x_.DestinationFolder("Z:\\Modelos\\x.txt"), "Z:\\Modelos\\");
  }
  // Without oRestorePath the stored folder is dropped and every entry goes straight into
  // ExtractPath.
  x_.SetOptions(archive::TOptions(x_.Options()).Exclude(archive::oRestorePath));
  EXPECT_EQ(x_.DestinationFolder("390-12\\Esquema_2012.XMD"), x_.ExtractPath());
}

TEST_F(Extraction, RefusedEntrySkipsButProgressAdvances) {
  std::vector<int> indexes;
  x_.OnExtractFile = [&](archive::TObject*, const archive::TFileEntry& e, std::string&, bool& accept) {
    // Only iva.jar is refused; the other four are accepted.
    accept = e.Name != "390-12\\iva.jar";
  };
  x_.OnExtractFileByIndex = [&](archive::TObject*, int index, std::string&, bool&) { indexes.push_back(index); };
  x_.Open();
  x_.ExtractAll();
  // The by-index handler is called for all five indexes, the refused entry included.
  EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(log_.Count("extracted "), 4u);
  EXPECT_FALSE(os::FileExists(target("390-12\\iva.jar")));
  EXPECT_EQ(log_.Progress.back(), 100);
  EXPECT_EQ(x_.OperationResult(), 1);
}

TEST_F(Extraction, EmptyDestPathFailsTheFolderStep) {
  x_.OnExtractFile = [](archive::TObject*, const archive::TFileEntry&, std::string& destPath, bool&) {
    // Clearing destPath leaves the entry no folder to create, so each of the five entries fails at
    // that step.
    destPath.clear();
  };
  // ExtractGoingOn answers each error by going on, so the operation still ends with result 1 and
  // progress at 100.
  EXPECT_EQ(ExtractGoingOn(x_), std::vector<std::string>(5, "No puedo crear el directorio"));
  EXPECT_EQ(x_.OperationResult(), 1);
  EXPECT_EQ(log_.Progress.back(), 100);  // every failed entry was skipped
}

TEST_F(Extraction, RestoreActions) {
  const std::string name = "390-12\\Esquema_2012.XMD";
  const std::string path = target(name);
  const std::string original = "contenido anterior";
  // The entry's own packed date, used both as the date of an equal existing file and, lowered, as
  // that of an older one.
  const int32_t entryDate = os::DateTimeToFileDate(ReferenceFileDate());
  struct Case {
    const char* what;
    archive::TRestoreAction action;
    bool exists;
    int32_t existingDate;  // packed
    bool written;
  };
  const Case cases[] = {
      {"raSkip keeps the file", archive::raSkip, true, entryDate, false},
      {"raUpdate, same date: skipped", archive::raUpdate, true, entryDate, false},
      {"raUpdate, older file: written", archive::raUpdate, true, entryDate - (1 << 16), true},
      {"raUpdateExisting, missing: skipped", archive::raUpdateExisting, false, 0, false},
      {"raExistingOnly, missing: skipped", archive::raExistingOnly, false, 0, false},
      {"raExistingOnly, present: written", archive::raExistingOnly, true, entryDate, true},
      {"raOverwrite, read-only file: written", archive::raOverwrite, true, entryDate, true},
  };
  // Opened once; each case rebuilds the destination from scratch so no file of an earlier case
  // remains.
  x_.Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::RemoveTree(dest());
    ASSERT_TRUE(os::CreateDir(dest()));
    ASSERT_TRUE(os::CreateDir(dest() + "\\390-12"));
    // An existing file gets the case's date through its last-write time and is then made
    // read-only, so a written case proves the attribute was dealt with.
    if (c.exists) {
      WriteFile(path, original);
      int64_t utc = 0;
      ASSERT_TRUE(os::FileDateToFileTimeUtc(c.existingDate, utc));
      os::File file;
      ASSERT_TRUE(file.Open(path, os::Access::Write, os::Share::None, os::Disposition::OpenExisting));
      file.SetLastWriteTime(utc);
      file.Close();
      // Windows' read-only attribute (root passes POSIX permissions, not this).
      ASSERT_TRUE(os::SetAttributes(path, os::faReadOnly));
    }
    x_.SetRestoreAction(c.action);
    log_.Events.clear();
    x_.ExtractAll();
    EXPECT_EQ(log_.Count("extracted " + name), c.written ? 1u : 0u);
    if (c.written) {
      // 24724 bytes is the entry's size, the same number the display message shows.
      EXPECT_EQ(ReadFile(path).size(), 24724u);
      EXPECT_NE(os::GetAttributes(path) & os::faReadOnly, 0u);  // the entry's 2021
    } else if (c.exists) {
      EXPECT_EQ(ReadFile(path), original);
    } else {
      EXPECT_FALSE(os::FileExists(path));
    }
  }
}

TEST_F(Extraction, OverwriteDialogAnswers) {
  x_.SetDialogs(&dialogs_);
  // The dialogs carry the engine's texts.
  EXPECT_EQ(dialogs_.GetTexts().ConfirmFileOverwrite, "Confirma sobreescribir archivo");
  EXPECT_EQ(dialogs_.GetTexts().YesToAll, "Si a &Todo");
  EXPECT_EQ(dialogs_.GetTexts().Ok, "Aceptar");
  x_.SetRestoreAction(archive::raAsk);
  x_.Open();
  // The destination is empty on this first run, so raAsk has nothing to ask about.
  x_.ExtractAll();  // nothing exists yet: no question
  EXPECT_TRUE(dialogs_.Prompts.empty());
  // No for the first file, Yes to All for the second (and every later one).
  dialogs_.Answers = {archive::DialogAnswer::No, archive::DialogAnswer::YesToAll};
  log_.Events.clear();
  x_.ExtractAll();
  // Two prompts only: No skips the first existing file, YesToAll answers the second and every
  // later one, which leaves four extracted.
  EXPECT_EQ(dialogs_.Prompts.size(), 2u);
  EXPECT_EQ(log_.Count("extracted "), 4u);
  // Cancel is a silent abort.
  dialogs_.Answers = {archive::DialogAnswer::Cancel};
  EXPECT_THROW(x_.ExtractAll(), EAbort);
  // Cancel ends the operation with result -1, the same as an abort after an error.
  EXPECT_EQ(x_.OperationResult(), -1);
  // Without dialogs nothing is overwritten unasked.
  x_.SetDialogs(nullptr);
  log_.Events.clear();
  // With raAsk and no dialogs no question can be put, and no existing file is overwritten.
  x_.ExtractAll();
  EXPECT_EQ(log_.Count("extracted "), 0u);
}

class DamagedExtraction : public Extraction {
 protected:
  void SetUp() override {
    Extraction::SetUp();
    // Damage the third file's first block (a checksum byte).
    x_.SetOptions(archive::TOptions(x_.Options()).Include(archive::oMaintainFileDirectory));
    x_.Open();
    const archive::TFileEntry third = x_.FileList()[2].FileEntry;
    x_.Close();  // the open package denies writes to others
    damaged_ = third.Name;
    // The entry's first block lies DiskSize() bytes past its entry offset, counted from where the
    // archive starts in the package.
    const int64_t block = archive::ReadArchiveOffset(package_) + third.EntryOffset + third.DiskSize();
    // Bytes 4 and 5 of a block belong to its checksum, after the four-byte block length; changing
    // them gives a CRC failure.
    PatchFile(package_, block + 4, {0xAA, 0xBB});  // its checksum
    x_.SetOptions(archive::TOptions(x_.Options()).Exclude(archive::oMaintainFileDirectory));
  }
  std::string damaged_;
};

TEST_F(DamagedExtraction, InstallerSettingsStopAtTheFirstFailure) {
  int errors = 0;
  x_.OnError = [&](archive::TObject*, const Exception& e, const archive::TFileEntry& entry,
                   archive::TErrorAction& action) {
    ++errors;
    EXPECT_EQ(e.Message, "CRC incorrecto: los datos dentro del archivo estan corrompidos");
    EXPECT_EQ(entry.Name, damaged_);
    EXPECT_NE(dynamic_cast<const archive::EArchiverBadCRC*>(&e), nullptr);
    // The handler answers eaAbort, which turns the failure into a silent EAbort with result -1,
    // though "finish" is still logged.
    action = archive::eaAbort;
  };
  x_.Open();
  EXPECT_THROW(x_.ExtractAll(), EAbort);
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(x_.OperationResult(), -1);
  EXPECT_EQ(log_.Events.back(), "finish");
  EXPECT_FALSE(os::EntryExists(target("390-12\\Esquema_2012.XMD")));  // staged, never put in place
  EXPECT_FALSE(os::EntryExists(target(damaged_)));                    // never half-written
  EXPECT_FALSE(os::FileExists(target("390-12\\Modelo390.dll")));
  // The package stays open after the abort, ready for another operation.
  EXPECT_TRUE(x_.IsOpen());
}

TEST_F(DamagedExtraction, ErrorActions) {
  struct Case {
    const char* what;
    archive::TErrorAction action;
    std::vector<archive::DialogAnswer> answers;
    bool withDialogs;
    const char* outcome;  // "done", "abort" (silent) or "raise"
  };
  const Case cases[] = {
      {"eaContinue skips the file", archive::eaContinue, {}, true, "done"},
      {"eaAbort without a handler raises", archive::eaAbort, {}, true, "raise"},
      {"eaAsk, Yes continues", archive::eaAsk, {archive::DialogAnswer::Yes}, true, "done"},
      {"eaAsk, No stops quietly", archive::eaAsk, {archive::DialogAnswer::No}, true, "abort"},
      {"eaAsk without dialogs raises", archive::eaAsk, {}, false, "raise"},
  };
  // With no handler, the error action alone decides what happens on the damaged entry.
  x_.OnError = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    x_.SetErrorAction(c.action);
    x_.SetDialogs(c.withDialogs ? &dialogs_ : nullptr);
    dialogs_.Answers.assign(c.answers.begin(), c.answers.end());
    dialogs_.Prompts.clear();
    std::string outcome = "done";
    // Opened and closed in each case so every case starts from a freshly opened package.
    x_.Open();
    try {
      x_.ExtractAll();
    } catch (const EAbort&) {
      outcome = "abort";
    } catch (const archive::EArchiverBadCRC&) {
      outcome = "raise";
    }
    x_.Close();
    EXPECT_EQ(outcome, c.outcome);
    // A prompt is put only when eaAsk has dialogs to ask with, exactly once for the one damaged
    // entry.
    EXPECT_EQ(dialogs_.Prompts.size(), c.answers.size());
    if (outcome == std::string("done")) {
      EXPECT_EQ(x_.OperationResult(), 1);
      EXPECT_EQ(log_.Progress.back(), 100);
      // Going on past the damaged entry still extracts this later file.
      EXPECT_TRUE(os::FileExists(target("390-12\\_ QUOR390.INI _")));
    }
  }
}

TEST_F(Extraction, RequestAbortEndsAfterTheCurrentBlock) {
  int after = 0;
  bool requested = false;
  x_.OnFileProgress = [&](archive::TObject*, int percent) {
    if (requested) ++after;
    // The abort is requested once, past 30 %; no progress step may follow it, because the current
    // block is the last one handled.
    if (percent > 30 && !requested) {
      requested = true;
      x_.RequestAbort();
    }
  };
  x_.Open();
  EXPECT_THROW(x_.ExtractAll(), EAbort);
  EXPECT_EQ(after, 0);
  // -2 tells a requested abort apart from the -1 of an abort after an error or a cancel.
  EXPECT_EQ(x_.OperationResult(), -2);
  EXPECT_EQ(log_.Events.back(), "finish");
  EXPECT_FALSE(x_.IsBusy());
}

TEST(ExtractionEntries, FoldersEmptyFilesAndCommentedHeaders) {
  TempDir dir;
  const std::string path = dir / "PAQ.EXE";
  {
    archive::ArchiveOptions options;
    options.Comment = Es("Paquete de ejemplo con ñ");
    archive::ArchiveWriter writer(path, options);
    archive::EntryOptions entry;
    entry.FileDate = ReferenceFileDate();
    entry.Name = "Datos\\Vacia";
    entry.Attributes = os::faDirectory;
    writer.AddFolder(entry);
    entry.Name = "Datos\\vacio.txt";
    entry.Attributes = os::faArchive;
    // An entry with no data, written as an empty file.
    writer.AddData(entry, {});
    entry.Name = "Datos\\texto.txt";
    writer.AddData(entry, Bytes("texto"));
    writer.Finish();
  }
  archive::TExtractor x;
  x.SetFileName(path);
  x.SetExtractPath(dir / "dest");
  x.SetRestoreAction(archive::raOverwrite);
  std::vector<int> progress;
  x.OnFileProgress = [&](archive::TObject*, int percent) { progress.push_back(percent); };
  x.Open();
  EXPECT_EQ(x.Header().Comment, Es("Paquete de ejemplo con ñ"));
  x.ExtractAll();
  EXPECT_TRUE(os::DirectoryExists(dir / "dest\\Datos\\Vacia"));
  EXPECT_TRUE(os::FileExists(dir / "dest\\Datos\\vacio.txt"));
  EXPECT_EQ(ReadFile(dir / "dest\\Datos\\vacio.txt"), "");
  EXPECT_EQ(ReadFile(dir / "dest\\Datos\\texto.txt"), "texto");
  // The folder and the empty file add no block, so only texto.txt's block moves progress from 0 to
  // 100.
  EXPECT_EQ(progress, (std::vector<int>{0, 100}));  // one block in all
}

// A relative extraction folder is taken in the current folder, whatever its length (a
// one-letter name is no drive and no root).
TEST(ExtractionFolder, RelativeNamesOfAnyLength) {
  TempDir dir;
  const std::string package = dir / "PAQ.EXE";
  WritePackage(package, {{"sub\\a.txt", "contenido"}});
  // The current folder is changed for the test and set back to this one at its end.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::string here = dir.Path();
#ifndef _WIN32
  // The TempDir path is written with backslashes; on POSIX std::filesystem needs slashes to find
  // it.
  std::replace(here.begin(), here.end(), '\\', '/');
#endif
  std::filesystem::current_path(std::filesystem::path(here));
  // Names of one, two and three letters, and a nested one, are each taken as folders below the
  // current one.
  for (const std::string folder : {"q", "qq", "qqq", "q\\r"}) {
    SCOPED_TRACE(folder);
    archive::TExtractor x;
    x.SetFileName(package);
    x.SetExtractPath(folder);
    x.SetRestoreAction(archive::raOverwrite);
    x.Open();
    x.ExtractAll();
    EXPECT_EQ(x.OperationResult(), 1);
    EXPECT_EQ(ReadFile(dir / (folder + "\\sub\\a.txt")), "contenido");
    x.Close();
  }
  std::filesystem::current_path(previous);
}

}  // namespace
