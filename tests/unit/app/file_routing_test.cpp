// Where each file of a package goes and whether it is written, on real files: the
// install codes, the existence and date rules, the database engine's relocation, and
// names that would leave the installation.
#include "app/logic/file_routing.h"

#include <gtest/gtest.h>

#include "app_test_support.h"
#include "archive/extractor.h"
#include "archive/writer.h"
#include "os/datetime.h"
#include "os/errors.h"
#include "os/file.h"
#include "os/fs.h"
#include "os/path.h"
#include "os/text.h"
#include "tests/unit/os/lookup_log.h"
#include "tests/unit/os/temp_dir.h"

namespace {

// A packed local time well inside the range of every file system.
const int32_t kStamp = os::EncodeFileDate({2013, 1, 21, 10, 30, 20, 0});
const os::TDateTime kStampDate = os::FileDateToDateTime(kStamp);

archive::TFileEntry Entry(const std::string& name, char code, os::TDateTime date = kStampDate) {
  archive::TFileEntry entry;
  entry.Name = name;
  entry.UserTag = static_cast<uint8_t>(code);
  entry.FileDate = date;
  return entry;
}

void SetStamp(const std::string& path, int32_t fileDate) {
  os::File file;
  ASSERT_TRUE(file.Open(path, os::Access::Write, os::Share::None, os::Disposition::OpenExisting)) << path;
  int64_t fileTime = 0;
  ASSERT_TRUE(os::FileDateToFileTimeUtc(fileDate, fileTime));
  file.SetLastWriteTime(fileTime);
  file.Close();
}

// An installation in a temporary folder: the proposed folder and the six configured
// folders, each a folder of its own.
class Routing : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"RURAR", "Datos", "Balances", "Estructuras", "Deposito", "Generador", "NomiAsto"})
      ASSERT_TRUE(os::CreateDir(temp / name));
    proposed = temp / "RURAR\\";
    context.Folders = {temp / "Datos\\",    temp / "Balances\\",  temp / "Estructuras\\",
                       temp / "Deposito\\", temp / "Generador\\", temp / "NomiAsto\\"};
    context.ExpandFileName = os::ExpandFileName;
  }
  app::RoutedFile Route(const archive::TFileEntry& entry, bool accept = true) {
    return app::RouteFile(context, entry, proposed, accept);
  }

  testing_support::TempDir temp;
  std::string proposed;
  app::RoutingContext context;
};

}  // namespace

TEST_F(Routing, EveryCodeOnAnEmptyInstallation) {
  struct Case {
    char code;
    std::string folder;
    bool accept;
  };
  const Case cases[] = {
      {'P', proposed, true},
      {'X', proposed, false},
      {'N', proposed, true},
      {'F', proposed, true},
      {'I', temp / "Datos\\", true},
      {'1', temp / "Balances\\", true},
      {'2', temp / "Estructuras\\", true},
      {'3', temp / "Deposito\\", true},
      {'4', temp / "Generador\\", true},
      {'5', temp / "NomiAsto\\", true},
      {'6', temp / "Generador\\", true},
      // Exact characters: "i" is not "I"; unknown codes keep the extractor's answer.
      {'i', proposed, true},
      {'R', proposed, true},
      {'\0', proposed, true},
  };
  for (const Case& c : cases) {
    const app::RoutedFile routed = Route(Entry("SUB\\CUENTAS.DAT", c.code));
    EXPECT_EQ(routed.DestPath, c.folder) << c.code;
    EXPECT_EQ(routed.Accept, c.accept) << c.code;
    EXPECT_EQ(routed.ShownPath, c.folder + "CUENTAS.DAT") << c.code;
    // The reason the log gives: the code's own rule, or nothing found.
    const app::RouteReason reason = c.code == 'P'   ? app::RouteReason::Always
                                    : c.code == 'X' ? app::RouteReason::Never
                                    : c.folder == proposed && c.code != 'N' && c.code != 'F'
                                        ? app::RouteReason::NoCode
                                        : app::RouteReason::NotThere;
    EXPECT_EQ(routed.Reason, reason) << c.code;
  }
  // An empty configured folder names no place to look in.
  context.Folders.Datos.clear();
  EXPECT_EQ(Route(Entry("CUENTAS.DAT", 'I')).Reason, app::RouteReason::NoFolder);
  EXPECT_FALSE(Route(Entry("A.DAT", 'i'), false).Accept);
  EXPECT_FALSE(Route(Entry("A.DAT", 'R'), false).Accept);
  EXPECT_TRUE(Route(Entry("A.DAT", 'P'), false).Accept);
}

TEST_F(Routing, ExistingFilesAreKeptByTheCodesThatProtectThem) {
  for (const char* folder : {"RURAR", "Datos", "Balances", "Estructuras", "Deposito", "Generador", "NomiAsto"})
    testing_support::WriteFile(temp / (std::string(folder) + "\\CUENTAS.DAT"), "old");
  struct Case {
    char code;
    bool accept;
  };
  const Case cases[] = {{'P', true},  {'X', false}, {'N', false}, {'I', false}, {'1', false}, {'2', false},
                        {'3', false}, {'4', false}, {'5', false}, {'i', true},  {'R', true}};
  for (const Case& c : cases) {
    const app::RoutedFile routed = Route(Entry("CUENTAS.DAT", c.code));
    EXPECT_EQ(routed.Accept, c.accept) << c.code;
    if (!c.accept && c.code != 'X') {
      EXPECT_EQ(routed.Reason, app::RouteReason::AlreadyThere) << c.code;
    }
  }
  // The existence test counts files only: a folder of that name does not stop the write.
  ASSERT_TRUE(os::CreateDir(temp / "RURAR\\INFORMES"));
  ASSERT_TRUE(os::CreateDir(temp / "Datos\\INFORMES"));
  EXPECT_TRUE(Route(Entry("INFORMES", 'N')).Accept);
  EXPECT_TRUE(Route(Entry("INFORMES", 'I')).Accept);
}

TEST_F(Routing, DateRuleKeepsAnEntryAsNewAsTheArchivesFile) {
  const std::string existing = temp / "RURAR\\PLAN.CFG";
  const std::string generador = temp / "Generador\\PLAN.CFG";
  testing_support::WriteFile(existing, "old");
  testing_support::WriteFile(generador, "old");
  SetStamp(existing, kStamp);
  SetStamp(generador, kStamp);
  struct Case {
    os::TDateTime fileDate;
    bool accept;
  };
  const Case cases[] = {
      {kStampDate, false},      // same time: kept
      {kStampDate - 1, false},  // the existing one is later: kept
      {kStampDate + 1, true},   // the existing one is older: replaced
      {kStampDate + 2.0 / 86400, true},
      // A time the file system cannot hold falls to its 2-second slot, as the file
      // written from it would: one second later is still the same time.
      {kStampDate + 1.0 / 86400, false},
  };
  for (const Case& c : cases) {
    const auto reason = c.accept ? app::RouteReason::OlderThere : app::RouteReason::CurrentThere;
    for (char code : {'F', '6'}) {
      const app::RoutedFile routed = Route(Entry("PLAN.CFG", code, c.fileDate));
      EXPECT_EQ(routed.Accept, c.accept) << code << " " << c.fileDate;
      EXPECT_EQ(routed.Reason, reason) << code << " " << c.fileDate;
    }
  }
  // Read-only and hidden files take part like any other.
  ASSERT_TRUE(os::SetAttributes(existing, os::faReadOnly | os::faHidden));
  EXPECT_FALSE(Route(Entry("PLAN.CFG", 'F')).Accept);
  EXPECT_TRUE(Route(Entry("PLAN.CFG", 'F', kStampDate + 1)).Accept);
}

TEST_F(Routing, DateRuleLooksAtAFolderOfTheFilesName) {
  // A folder just made is newer than an archive of 2013 and older than one of 2100.
  ASSERT_TRUE(os::CreateDir(temp / "RURAR\\PLANES"));
  EXPECT_FALSE(Route(Entry("PLANES", 'F')).Accept);
  os::TDateTime future = 0;
  ASSERT_TRUE(os::EncodeDateTime({2100, 1, 1, 0, 0, 0, 0}, future));
  EXPECT_TRUE(Route(Entry("PLANES", 'F', future)).Accept);
}

TEST_F(Routing, EmptyConfiguredFolderIsNotLookedForInTheCurrentFolder) {
  context.Folders.Datos.clear();
  const app::RoutedFile routed = Route(Entry("CUENTAS.DAT", 'I'));
  EXPECT_EQ(routed.DestPath, "");
  EXPECT_TRUE(routed.Accept);  // the extractor then reports that it cannot write there
  EXPECT_EQ(routed.ShownPath, "CUENTAS.DAT");
}

TEST(BtrieveRelocation, CorporateTaxPackagesMoveTheEngineBesideTheInstallation) {
  app::RoutingContext context;
  context.ExpandFileName = app_test::ExpandLikeWindows;
  context.Folders.Datos = "C:\\QUOR\\RURAR\\Datos\\";
  struct Case {
    bool relocate;
    const char* name;
    char code;
    const char* proposed;
    const char* folder;
  };
  const Case cases[] = {
      {true, "BTRIEVE\\W3BTRV7.DLL", 'P', "C:\\QUOR\\RURAR\\BTRIEVE\\", "C:\\QUOR\\Btrieve\\"},
      {true, "BTRIEVE\\SUB\\W3BTRV7.DLL", 'P', "C:\\QUOR\\RURAR\\BTRIEVE\\SUB\\", "C:\\QUOR\\RURAR\\Btrieve\\"},
      {true, "btrieve\\w3btrv7.dll", 'R', "C:\\QUOR\\RURAR\\btrieve\\", "C:\\QUOR\\Btrieve\\"},
      {true, "BTRIEVE\\W3BTRV7.DLL", 'P', "RURAR\\BTRIEVE", "C:\\CUR\\Btrieve\\"},
      {true, "BTRIEVE\\W3BTRV7.DLL", 'P', "C:\\BTRIEVE\\", "C:\\Btrieve\\"},
      // The code's folder replaces the relocated one.
      {true, "BTRIEVE\\BTI.CFG", 'I', "C:\\QUOR\\RURAR\\BTRIEVE\\", "C:\\QUOR\\RURAR\\Datos\\"},
      // Both the folder and the name must name the engine.
      {true, "W3BTRV7.DLL", 'P', "C:\\BTRIEVE\\RURAR\\", "C:\\BTRIEVE\\RURAR\\"},
      {true, "BTRIEVE.TXT", 'P', "C:\\QUOR\\RURAR\\", "C:\\QUOR\\RURAR\\"},
      // Every other package kind leaves the engine under the installation.
      {false, "BTRIEVE\\W3BTRV7.DLL", 'P', "C:\\QUOR\\RURAR\\BTRIEVE\\", "C:\\QUOR\\RURAR\\BTRIEVE\\"},
      {false, "BTRIEVE\\SUB\\W3BTRV7.DLL", 'P', "C:\\QUOR\\RURAR\\BTRIEVE\\SUB\\", "C:\\QUOR\\RURAR\\BTRIEVE\\SUB\\"},
  };
  for (const Case& c : cases) {
    context.RelocateBtrieve = c.relocate;
    const app::RoutedFile routed = app::RouteFile(context, Entry(c.name, c.code), c.proposed, true);
    EXPECT_EQ(routed.DestPath, c.folder) << c.name << " in " << c.proposed;
    EXPECT_EQ(routed.ShownPath, std::string(c.folder) + os::ExtractFileName(c.name)) << c.name;
  }
}

TEST_F(Routing, BtrieveRelocationOnRealFolders) {
  context.RelocateBtrieve = true;
  const app::RoutedFile relocated =
      app::RouteFile(context, Entry("BTRIEVE\\W3BTRV7.DLL", 'P'), proposed + "BTRIEVE\\", true);
  EXPECT_EQ(relocated.DestPath, os::ExpandFileName(temp.Path()) + "\\Btrieve\\");
}

TEST_F(Routing, NamesThatWouldLeaveTheInstallationAreRefused) {
  const char* unsafe[] = {
      "..\\EVIL.DLL",           "SUB\\..\\..\\EVIL.DLL", "../EVIL.DLL",
      "SUB/../../EVIL.DLL",     "C:\\WINDOWS\\EVIL.DLL", "C:EVIL.DLL",
      "\\\\srv\\pub\\EVIL.DLL", "\\WINDOWS\\EVIL.DLL",   "/etc/EVIL",
      "CUENTAS.DAT:oculto",     "SUB\\...\\EVIL.DLL",    "SUB\\. .\\EVIL.DLL",
      "SUB\\  \\EVIL.DLL",
  };
  for (const char* name : unsafe) {
    EXPECT_TRUE(app::IsUnsafeEntryName(name)) << name;
    try {
      Route(Entry(name, 'P'));
      ADD_FAILURE() << "accepted " << name;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message, app::UnsafeEntryNameMessage(name));
    }
    // An entry that is not written goes nowhere, so it needs no refusal.
    EXPECT_FALSE(Route(Entry(name, 'X')).Accept) << name;
  }
  EXPECT_EQ(app::UnsafeEntryNameMessage("..\\A"),
            "El Fichero ..\\A\r\n\r\n" + Es("no es un nombre válido dentro de la Instalación. Instalación Cancelada"));
  for (const char* name : {"CUENTAS.DAT", "SUB\\A..B.TXT", "..PLAN", "SUB\\.CONFIG", "A B\\C.TXT"}) {
    EXPECT_FALSE(app::IsUnsafeEntryName(name)) << name;
    EXPECT_TRUE(Route(Entry(name, 'P')).Accept) << name;
  }
}

// A name that asks for a server or a drive is decided, under every install code, without
// looking at the place it names; an extraction routed as the window routes it (a refusal
// ends it) never looks there either, though the engine alone would.
TEST_F(Routing, PlacesNamedByUnsafeNamesAreNeverLookedAt) {
  testing_support::LookupLog looked;
  struct Place {
    const char* name;
    const char* root;  // what a look-up of the place starts with
  };
  for (const Place& place : {Place{"\\\\srv-q\\dep\\EVIL.DLL", "\\\\srv-q"}, Place{"Q:\\WIN\\EVIL.DLL", "Q:"}}) {
    SCOPED_TRACE(place.name);
    for (char code : std::string("PXNFI1234567")) {
      SCOPED_TRACE(code);
      looked.Clear();
      try {
        EXPECT_FALSE(app::RouteFile(context, Entry(place.name, code), os::ExtractFilePath(place.name), true).Accept);
        EXPECT_EQ(code, 'X');
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message, app::UnsafeEntryNameMessage(place.name));
      }
      EXPECT_EQ(looked.Under(place.root), std::vector<std::string>());
    }
  }

  const std::string package = temp / "PAQ.EXE";
  {
    archive::ArchiveWriter writer(package, archive::ArchiveOptions());
    archive::EntryOptions entry;
    entry.Name = "\\\\srv-q\\dep\\EVIL.DLL";
    entry.UserTag = 'N';
    writer.AddData(entry, {'x'});
    writer.Finish();
  }
  archive::TExtractor x;
  x.SetFileName(package);
  x.SetExtractPath(temp / "RURAR");
  x.SetRestoreAction(archive::raOverwrite);
  x.Open();
  std::string refusal;
  x.OnExtractFile = [&](archive::TObject*, const archive::TFileEntry& entry, std::string& destPath, bool& accept) {
    try {
      const app::RoutedFile routed = app::RouteFile(context, entry, destPath, accept);
      destPath = routed.DestPath;
      accept = routed.Accept;
    } catch (const Exception& e) {
      refusal = e.Message;
      Abort();
    }
  };
  looked.Clear();
  EXPECT_THROW(x.ExtractAll(), EAbort);
  EXPECT_EQ(refusal, app::UnsafeEntryNameMessage("\\\\srv-q\\dep\\EVIL.DLL"));
  EXPECT_EQ(looked.Under("\\\\srv-q"), std::vector<std::string>());
  // The engine on its own, accepting the entry as proposed, looks the share up.
  x.OnExtractFile = nullptr;
  looked.Clear();
  x.ExtractAll();
  EXPECT_EQ(looked.Under("\\\\srv-q"), std::vector<std::string>{"\\\\srv-q\\dep"});
  x.Close();
}
