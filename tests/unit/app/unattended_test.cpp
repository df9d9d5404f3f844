// The installation with no window (/S), run natively on real packages written by the
// project's writer: what is written where, the answer to every question, the log line by
// line, and the exit code of each outcome. The machine's services that are not files
// (INI values, versions, a file held open, shortcuts) come from tables.
#include "app/logic/unattended.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app_test_support.h"
#include "archive/exceptions.h"
#include "archive/messages.h"
#include "archive/writer.h"
#include "env/config.h"
#include "env/utils.h"
#include "os/datetime.h"
#include "os/errors.h"
#include "os/file.h"
#include "os/fs.h"
#include "os/path.h"
#include "os/text.h"
#include "tests/unit/os/temp_dir.h"

#ifdef _WIN32
#include <windows.h>

#include "os/win32/wide.h"
#else
#include <unistd.h>
#endif

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

// The date given to every packed entry.
const os::TDateTime kDate = os::FileDateToDateTime(os::EncodeFileDate({2013, 1, 21, 12, 0, 0, 0}));
// An encoded file date later than kDate. It is used as an existing file's write time so that rule
// '6' keeps that file.
const int32_t kNewer = os::EncodeFileDate({2014, 3, 1, 8, 0, 0, 0});
// The cipher key of the enciphered package; the "clave" case passes it with /KEY=.
const char kKey[] = "clave-de-prueba-2013";

// One entry of a package. Code 0 means no code, so the package's rule applies.
struct PackedFile {
  std::string Name;
  char Code;
  std::string Data;
};

std::string Default(env::ConfiguredFolderId folder, const std::string& installFolder) {
  return app_test::DefaultFolder(folder, installFolder);
}

// Every missing level of Folder.
void MakeFolders(const std::string& folder) {
  // Recurses on the parent with its trailing separator dropped until that parent exists or is a
  // single character, then creates this level. CreateDir's result is ignored, so an existing
  // folder is harmless.
  const std::string parent = os::ExtractFilePath(folder);
  if (parent.size() > 1 && !os::DirectoryExists(parent)) MakeFolders(parent.substr(0, parent.size() - 1));
  os::CreateDir(folder);
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Data that does not compress: every block of it stays as large as it was.
std::string Noise(size_t size) {
  // A fixed seed makes the noise, and so each package, identical on every run.
  std::string data(size, '\0');
  uint32_t x = 12345;
  // A linear congruential step. Each byte takes bits from 16 up, which vary more than the low
  // bits.
  for (char& c : data) c = static_cast<char>((x = x * 1103515245 + 12345) >> 16);
  return data;
}

// Each test gets a fresh temp folder and empty tables.
class Unattended : public ::testing::Test {
 protected:
  testing_support::TempDir Dir;
  // Looked up by Reader; a key not present yields the default folder the reader supplies.
  std::map<std::string, std::string> Ini;  // "SECTION/KEY" -> value, for every installation
  // A file not listed here makes GetProgramVersion throw, as a file without version information
  // would.
  std::map<std::string, double> Versions;  // file -> version; files not listed have none
  // Paths reported as in use.
  std::set<std::string> InUse;
  // One "module folder" entry per shortcut request.
  std::vector<std::string> Shortcuts;
  // Dir is declared before Log, so the temp folder exists when this initializer runs.
  std::string Log = Dir / "instalar.log";
  // Runs once when the installation reads its configured folders: after the start-up
  // announced the package, before the extraction opens it.
  std::function<void()> WhileChecking;

  std::string Folder(const std::string& name) { return Dir / name; }

  // Writes a real package with the project's writer. The defaults give a full RURAR package at
  // 10.05 with no update marker and no key; the refusals test passes a nonzero marker to get an
  // update package.
  std::string Package(const std::string& name, const std::vector<PackedFile>& files, double version = 10.05,
                      const std::string& target = "RURAR", int32_t updateMarker = 0, const std::string& key = "") {
    archive::ArchiveOptions options;
    options.Stub = {'M', 'Z'};
    options.ProgramDate = 0xE235;
    options.ProgramVersion = version;
    options.TargetModule = target;
    options.UpdateMarker = updateMarker;
    options.Key = key;
    const std::string path = Dir / name;
    archive::ArchiveWriter writer(path, options);
    // Every entry gets kDate and its code, with the code narrowed to a byte.
    for (const PackedFile& f : files)
      writer.AddData({f.Name, kDate, 0x20, static_cast<uint8_t>(f.Code)}, Bytes(f.Data));
    // Finish must run before the package is read; the writer's path is returned for Run.
    writer.Finish();
    return path;
  }

  // One reader per configured folder. Each reads through env::ReadConfiguredFolder, with the INI
  // lookup served from the Ini table.
  app::FolderReader Reader(env::ConfiguredFolderId folder) {
    return [this, folder](const std::string& installFolder, const std::string&) {
      // std::exchange empties the hook before calling it. The hook therefore runs once across all
      // seven readers, and a reader called from inside it does not run it again.
      if (WhileChecking) std::exchange(WhileChecking, nullptr)();
      return env::ReadConfiguredFolder(
          folder, installFolder,
          [this](const std::string& section, const std::string& key, const std::string& defaultValue) {
            auto it = Ini.find(section + "/" + key);
            return it == Ini.end() ? defaultValue : it->second;
          });
    };
  }

  // Files, read-only flags and write times are real; in-use, versions, INI values and shortcuts
  // come from the tables.
  app::InstallerEnvironment Environment() {
    app::InstallerEnvironment e;
    e.ExpandFileName = os::ExpandFileName;
    e.GetDesktopFolder = [this] { return os::AddBackslash(Dir / "Escritorio"); };
    // Always keeps the proposed folder, as if no product had a shortcut.
    e.ProposeInstallFolder = [](const std::string&, const std::string&, const std::string& folder) { return folder; };
    e.FileExists = os::FileExists;
    e.IsFileReadOnly = env::IsFileReadOnly;
    e.IsFileInUse = [this](const std::string& path) { return InUse.count(path) > 0; };
    e.GetProgramVersion = [this](const std::string& path) {
      auto it = Versions.find(path);
      if (it == Versions.end()) throw Exception(Es("Sin información de versión") + "\r\n\r\n" + path);
      return it->second;
    };
    // An unattended run must answer every question itself; reaching the window's Confirm throws
    // and fails the run.
    e.Confirm = [](const std::string&) -> bool { throw Exception("the window's question was asked"); };
    e.ReadPathDatos = Reader(env::ConfiguredFolderId::Datos);
    e.ReadPathBalances = Reader(env::ConfiguredFolderId::Balances);
    e.ReadPathEstructurasMemoria = Reader(env::ConfiguredFolderId::EstructurasMemoria);
    e.ReadPathConfigDeposito = Reader(env::ConfiguredFolderId::ConfigDeposito);
    e.ReadPathGenerador = Reader(env::ConfiguredFolderId::Generador);
    e.ReadPathNomiAsto = Reader(env::ConfiguredFolderId::NomiAsto);
    e.ReadPathBtrieve = Reader(env::ConfiguredFolderId::Btrieve);
    e.CreatePackageShortcuts = [this](const std::string& module, const std::string& folder) {
      Shortcuts.push_back(module + " " + folder);
    };
    return e;
  }

  // Runs the package with the arguments (the log and the folder are added) and returns
  // its exit code.
  int Run(const std::string& package, const std::string& arguments, const std::string& folder, int platform = 2) {
    // The package and log are quoted. /D= goes last and unquoted, and is left out when folder is
    // empty.
    const std::string line =
        "\"" + package + "\" /S " + arguments + " /LOG=\"" + Log + "\"" + (folder.empty() ? "" : " /D=" + folder);
    return app::RunUnattended(app::ParseCommandLine(line), package, platform, Environment());
  }

  // The log's lines without their times (every line must start with one).
  std::vector<std::string> LogLines() {
    // Each line must end with CRLF and start with "YYYY-MM-DD HH:MM:SS" plus two spaces: 10 + 1 +
    // 8 + 2 = 21 characters, which are cut off. The rest is converted from UTF-8 to code page 1252
    // so it compares with the Es(...) texts.
    std::vector<std::string> lines;
    const std::string text = ReadFile(Log);
    const std::regex stamp("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  ");
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find("\r\n", start);
      // An unterminated tail is reported and ends the loop.
      if (end == std::string::npos) {
        ADD_FAILURE() << "unterminated line: " << text.substr(start);
        break;
      }
      const std::string line = text.substr(start, end - start);
      EXPECT_TRUE(std::regex_search(line, stamp)) << line;
      lines.push_back(os::Cp1252FromUtf8(line.substr(21)));
      start = end + 2;
    }
    return lines;
  }

  // Rereads the log on each call and needs an exact whole-line match.
  bool Logged(const std::string& text) {
    for (const std::string& line : LogLines())
      if (line == text) return true;
    return false;
  }

  // Creates the missing folders and writes the content. A nonzero stamp also sets the last write
  // time from the encoded date, converted as UTC; a zero stamp leaves the time of writing.
  void WriteExisting(const std::string& path, const std::string& content, int32_t stamp = 0) {
    MakeFolders(os::ExtractFilePath(path).substr(0, os::ExtractFilePath(path).size() - 1));
    WriteFile(path, content);
    if (stamp) {
      os::File file;
      ASSERT_TRUE(file.Open(path, os::Access::Write, os::Share::None, os::Disposition::OpenExisting));
      int64_t fileTime = 0;
      ASSERT_TRUE(os::FileDateToFileTimeUtc(stamp, fileTime));
      file.SetLastWriteTime(fileTime);
      file.Close();
    }
  }
};

// Codes traced: P is always written, X never, N only when absent, and no code follows the
// package's rule. A finished installation requests its shortcuts once.
TEST_F(Unattended, FreshInstallationWritesRoutesLogsAndCreatesTheShortcuts) {
  const std::string package = Package("RURAR-1005.EXE", {{"Programa\\RURAR.EXE", 'P', "programa"},
                                                         {"Programa\\X.TXT", 'X', "nunca"},
                                                         {"Programa\\LEEME.TXT", 'N', "leeme"},
                                                         {"Programa\\Ayuda\\AYUDA.HLP", 0, "ayuda"}});
  const std::string folder = Folder("QUOR\\RURAR");
  ASSERT_EQ(Run(package, "", folder), app::kExitInstalled);

  EXPECT_EQ(ReadFile(folder + "\\Programa\\RURAR.EXE"), "programa");
  EXPECT_FALSE(os::EntryExists(folder + "\\Programa\\X.TXT"));
  EXPECT_EQ(ReadFile(folder + "\\Programa\\LEEME.TXT"), "leeme");
  EXPECT_EQ(ReadFile(folder + "\\Programa\\Ayuda\\AYUDA.HLP"), "ayuda");
  EXPECT_EQ(Shortcuts, std::vector<std::string>{"RURAR " + folder});

  const std::string d = os::AddBackslash(folder);
  // The complete log of a fresh run in order, from the arguments through the configured folders
  // and every entry's decision, to the exit code line.
  const std::vector<std::string> expected = {
      Es("Instalación desatendida de ") + package + ": /S /LOG=" + Log + " /D=" + folder,
      Es("Paquete:  | Versión 10.05 | 21 de Enero del 2013"),
      Es("Módulo: RURAR, versión 10.05"),
      Es("Carpeta: ") + folder + Es(" (la de /D=; se proponía C:\\QUOR\\RURAR)"),
      "Se instala en " + folder,
      "Carpeta configurada PATHDATOS: " + Default(env::ConfiguredFolderId::Datos, d),
      "Carpeta configurada PATHBALANCES: " + Default(env::ConfiguredFolderId::Balances, d),
      "Carpeta configurada PATHESTRUCTURASMEMORIA: " + Default(env::ConfiguredFolderId::EstructurasMemoria, d),
      "Carpeta configurada PAHTCONFIGDEPOSITO: " + Default(env::ConfiguredFolderId::ConfigDeposito, d),
      "Carpeta configurada PATHGENERADOR: " + Default(env::ConfiguredFolderId::Generador, d),
      "Carpeta configurada PATHNOMIASTO: " + Default(env::ConfiguredFolderId::NomiAsto, d),
      "Extrayendo de: " + package,
      Es("Se escribe Programa\\RURAR.EXE -> ") + d + Es("Programa\\RURAR.EXE (código P: se escribe siempre)"),
      Es("Se omite Programa\\X.TXT -> ") + d + Es("Programa\\X.TXT (código X: no se escribe nunca)"),
      Es("Se escribe Programa\\LEEME.TXT -> ") + d + Es("Programa\\LEEME.TXT (código N: no existe)"),
      Es("Se escribe Programa\\Ayuda\\AYUDA.HLP -> ") + d +
          Es("Programa\\Ayuda\\AYUDA.HLP (sin código: la regla del paquete)"),
      "Accesos directos: \"RurarQuor\" -> " + d +
          "Programa\\RURAR.EXE, en el escritorio y en el grupo de programas; WebQuor.URL en el grupo",
      Es("Instalación Finalizada"),
      Es("Código de salida 0: instalado"),
  };
  EXPECT_EQ(LogLines(), expected);

  // A second run appends to the same log: the first run's lines stay above. The program
  // file is there now, without version information as far as this machine knows.
  Versions[d + "Programa\\RURAR.EXE"] = 10.05;
  ASSERT_EQ(Run(package, "", folder), app::kExitInstalled);
  const std::vector<std::string> both = LogLines();
  // The log is appended to, so it holds twice the lines and the first half is the first run
  // unchanged.
  ASSERT_EQ(both.size(), 2 * expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), both.begin()));
}

// A run killed during its commit (its old file moved aside, the new one not yet in place)
// is finished before anything else looks at the folder, and the log says so.
TEST_F(Unattended, AnInstallationKilledDuringItsCommitIsFinishedFirst) {
  const std::string folder = Folder("QUOR\\RURAR");
  const std::string programa = folder + "\\Programa";
  MakeFolders(programa);
  WriteFile(programa + "\\~Quor-2b.old", "anterior");
  WriteFile(programa + "\\~Quor-1a.tmp", "de la instalación cortada");
  // A commit record naming Programa, the temp file, DATOS.TXT as its final name and the old file
  // moved aside, then END.
  WriteFile(folder + "\\~Quor-commit.journal", "F\t" + programa + "\\\t~Quor-1a.tmp\tDATOS.TXT\t~Quor-2b.old\nEND\n");
  const std::string package = Package("RURAR-1005.EXE", {{"Programa\\RURAR.EXE", 'P', "programa"}});
  ASSERT_EQ(Run(package, "", folder), app::kExitInstalled);
  EXPECT_TRUE(Logged(Es("Se terminó una instalación interrumpida: 1 archivos puestos en su sitio")))
      << ::testing::PrintToString(LogLines());
  // Recovery put the temp file's content in place under its final name before the new package was
  // installed.
  EXPECT_EQ(ReadFile(programa + "\\DATOS.TXT"), "de la instalación cortada");
  EXPECT_EQ(ReadFile(programa + "\\RURAR.EXE"), "programa");
  // Neither folder may keep any "~Quor-" leftover: the journal, the moved-aside file and the temp
  // file are all gone.
  for (const std::string& place : {folder, programa}) {
    os::Finder finder(place + "\\~Quor-*");
    os::FindData found;
    EXPECT_FALSE(finder.Next(found)) << found.Name;
  }
}

// The INI moves Datos and Generador. In this test both Datos\*.GEN entries land in the configured
// PATHGENERADOR folder and the other Datos entries in PATHDATOS, and nothing is created under the
// install folder's own Datos.
TEST_F(Unattended, OverAnInstallationItsIniRoutesAndKeepsWhatIsThere) {
  const std::string folder = Folder("CONT\\RURAR");
  const std::string datos = os::AddBackslash(Folder("DATOS"));
  const std::string generador = os::AddBackslash(Folder("GENERADOR"));
  Ini["PATH/PATHDATOS"] = datos;
  Ini["PATH/PATHGENERADOR"] = generador;
  WriteExisting(folder + "\\Programa\\RURAR.EXE", "instalado");
  Versions[folder + "\\Programa\\RURAR.EXE"] = 10.05;  // the same version: no question
  WriteExisting(datos + "I-HAY.DAT", "suyo");
  WriteExisting(folder + "\\Programa\\N-HAY.TXT", "suyo");
  // kNewer makes the existing PLANTILLA.GEN later than the packed kDate, so code '6' keeps it;
  // INFORME.GEN has no existing file and is written.
  WriteExisting(generador + "PLANTILLA.GEN", "suyo", kNewer);
  const std::string package = Package("RURAR-1005.EXE", {{"Programa\\RURAR.EXE", 'P', "nuevo"},
                                                         {"Datos\\I-NUEVO.DAT", 'I', "nuevo"},
                                                         {"Datos\\I-HAY.DAT", 'I', "nuevo"},
                                                         {"Programa\\N-HAY.TXT", 'N', "nuevo"},
                                                         {"Datos\\INFORME.GEN", '4', "nuevo"},
                                                         {"Datos\\PLANTILLA.GEN", '6', "nuevo"}});
  ASSERT_EQ(Run(package, "", folder), app::kExitInstalled);

  EXPECT_EQ(ReadFile(folder + "\\Programa\\RURAR.EXE"), "nuevo");
  EXPECT_EQ(ReadFile(datos + "I-NUEVO.DAT"), "nuevo");
  EXPECT_EQ(ReadFile(datos + "I-HAY.DAT"), "suyo");
  EXPECT_EQ(ReadFile(folder + "\\Programa\\N-HAY.TXT"), "suyo");
  EXPECT_EQ(ReadFile(generador + "INFORME.GEN"), "nuevo");
  EXPECT_EQ(ReadFile(generador + "PLANTILLA.GEN"), "suyo");
  EXPECT_FALSE(os::EntryExists(folder + "\\Datos")) << "nothing goes to the folders the INI file moved";

  EXPECT_TRUE(Logged("Carpeta configurada PATHDATOS: " + datos));
  EXPECT_TRUE(Logged("Carpeta configurada PATHGENERADOR: " + generador));
  EXPECT_TRUE(Logged(Es("Se escribe Datos\\I-NUEVO.DAT -> ") + datos + Es("I-NUEVO.DAT (código I: no existe)")));
  EXPECT_TRUE(Logged(Es("Se omite Datos\\I-HAY.DAT -> ") + datos +
                     Es("I-HAY.DAT (código I: ya existe un fichero con ese nombre)")));
  EXPECT_TRUE(Logged(Es("Se omite Programa\\N-HAY.TXT -> ") + folder +
                     Es("\\Programa\\N-HAY.TXT (código N: ya existe un fichero con ese nombre)")));
  EXPECT_TRUE(Logged(Es("Se omite Datos\\PLANTILLA.GEN -> ") + generador +
                     Es("PLANTILLA.GEN (código 6: el existente es igual o posterior)")));
  EXPECT_FALSE(Logged(Es("La Versión Instalada es Mayor que la Actual. ¿Deseas Continuar? No (sin /FORCE)")));
}

TEST_F(Unattended, TheCorporateTaxPackageMovesTheDatabaseEngineBesideTheInstallation) {
  const std::string package =
      Package("SOCEST2013.EXE", {{"Programa\\IMPUEEST.BPL", 'P', "programa"}, {"BTRIEVE\\W3BTRV7.DLL", 0, "motor"}}, 13,
              "SOCEST");
  const std::string folder = Folder("SOC\\RURAR");
  ASSERT_EQ(Run(package, "", folder), app::kExitInstalled);
  EXPECT_EQ(ReadFile(Folder("SOC\\Btrieve\\W3BTRV7.DLL")), "motor");
  EXPECT_FALSE(os::EntryExists(folder + "\\BTRIEVE\\W3BTRV7.DLL"));
  EXPECT_TRUE(Logged(Es("Paquete: Sociedades Estatal | Versión 13.00 | 21 de Enero del 2013")));
  EXPECT_TRUE(Logged(Es("Se escribe BTRIEVE\\W3BTRV7.DLL -> ") + Folder("SOC\\Btrieve\\W3BTRV7.DLL") +
                     Es(" (sin código: la regla del paquete; motor de base de datos junto a la instalación)")));
  EXPECT_EQ(Shortcuts, std::vector<std::string>{"SOCEST " + folder});
}

// The installed 10.10 is above the package's 10.05. Without /FORCE the run ends with
// kExitDowngrade, writes nothing and requests no shortcuts; with /FORCE it installs and logs a
// yes.
TEST_F(Unattended, TheDowngradeQuestionIsRefusedUnlessForced) {
  const std::string folder = Folder("RURAR");
  WriteExisting(folder + "\\Programa\\RURAR.EXE", "instalado");
  Versions[folder + "\\Programa\\RURAR.EXE"] = 10.10;
  const std::string package = Package("RURAR-1005.EXE", {{"Programa\\NUEVO.TXT", 'P', "nuevo"}});
  const std::string question = Es("La Versión Instalada es Mayor que la Actual. ¿Deseas Continuar?");

  EXPECT_EQ(Run(package, "", folder), app::kExitDowngrade);
  EXPECT_FALSE(os::EntryExists(folder + "\\Programa\\NUEVO.TXT"));
  EXPECT_TRUE(Logged(question + Es(" No (sin /FORCE)")));
  EXPECT_TRUE(Logged(Es("Código de salida 7: la versión instalada es mayor (sin /FORCE)")));
  EXPECT_TRUE(Shortcuts.empty());

  EXPECT_EQ(Run(package, "/FORCE", folder), app::kExitInstalled);
  EXPECT_EQ(ReadFile(folder + "\\Programa\\NUEVO.TXT"), "nuevo");
  EXPECT_TRUE(Logged(question + Es(" Sí (/FORCE)")));
}

// Refusals before anything is written: each ends with its own code and its reason in the log.
TEST_F(Unattended, RefusalsBeforeAnythingIsWritten) {
  const std::string package = Package("RURAR-1005.EXE", {{"Programa\\NUEVO.TXT", 'P', "nuevo"}});
  const std::string update =
      Package("ACTUALIZA-1006.EXE", {{"Programa\\NUEVO.TXT", 'P', "nuevo"}}, 10.06, "RURAR", 1962503);
  // Each installed program is at the package's version, so the only refusal left is the one the
  // case sets up.
  auto installed = [this](const std::string& name) {
    const std::string program = Folder(name) + "\\Programa\\RURAR.EXE";
    WriteExisting(program, "instalado");
    Versions[program] = 10.05;
    return program;
  };
  // The read-only attribute is set through os/ as the Windows attribute (we run as root,
  // so write permissions alone would not stop a write).
  const std::string readOnly = installed("solo-lectura");
  // The read-only bit is added to the existing attributes rather than replacing them.
  ASSERT_TRUE(os::SetAttributes(readOnly, os::GetAttributes(readOnly) | os::faReadOnly));
  const std::string inUse = installed("en-uso");
  InUse.insert(inUse);
  // Not added to Versions, so reading its version throws.
  const std::string unversioned = Folder("sin-version") + "\\Programa\\RURAR.EXE";
  WriteExisting(unversioned, "instalado");
  MakeFolders(Folder("relativa"));

  struct Case {
    std::string Name, Package, Arguments, Folder;
    int Platform, Code;
    std::string Line;  // a line the log must hold
  };
  // The blank line inside a refusal message appears in the log as " / ". Platform 0 gives the
  // platform refusal and an unknown /X the argument refusal.
  const Case cases[] = {
      {"solo-lectura", package, "", Folder("solo-lectura"), 2, app::kExitMainFileLocked,
       "El Fichero " + readOnly + Es(" / es de Sólo Lectura. Instalación Cancelada")},
      {"en-uso", package, "", Folder("en-uso"), 2, app::kExitMainFileLocked,
       "El Fichero " + inUse + Es(" / está en Uso. Instalación Cancelada")},
      {"sin-programa", update, "", Folder("sin-programa"), 2, app::kExitFolderRefused,
       Es("No se encontró el Programa: / ") + Folder("sin-programa") + "\\Programa\\RURAR.EXE"},
      {"relativa", package, "", "relativa\\RURAR", 2, app::kExitFolderRefused,
       Es("Carpeta rechazada: relativa\\RURAR no es una ruta completa (una unidad, C:\\..., o un recurso de red, "
          "\\\\servidor\\recurso)")},
      {"sistema", package, "", Folder("sistema"), 0, app::kExitPlatform, Es("Sistema Operativo NO Válido")},
      {"argumentos", package, "/X", Folder("argumentos"), 2, app::kExitBadArguments, Es("Argumento no válido: /X")},
      {"sin-version", package, "", Folder("sin-version"), 2, app::kExitFailed,
       Es("Sin información de versión / ") + unversioned},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Deleted per case so Logged sees only this run's lines.
    os::DeleteFile(Log);
    EXPECT_EQ(Run(c.Package, c.Arguments, c.Folder, c.Platform), c.Code);
    EXPECT_TRUE(Logged(c.Line)) << ::testing::PrintToString(LogLines());
    // The closing line is the code and ExitCodeText's text for it.
    EXPECT_TRUE(Logged(Es("Código de salida ") + std::to_string(c.Code) + ": " + app::ExitCodeText(c.Code)));
    EXPECT_FALSE(os::EntryExists(Folder(c.Name) + "\\Programa\\NUEVO.TXT"));
    // A relative /D= must never be created.
    EXPECT_FALSE(os::EntryExists(Folder("relativa\\RURAR")));
  }
  EXPECT_TRUE(Shortcuts.empty());

  // A log that cannot be created refuses the arguments before anything else.
  Log = Folder("no-existe") + "\\instalar.log";
  EXPECT_EQ(Run(package, "", Folder("sin-log")), app::kExitBadArguments);
  EXPECT_FALSE(os::EntryExists(Folder("sin-log")));
}

#ifndef _WIN32
// The name the system sees: UTF-8 with slashes.
std::string NativeOf(const std::string& path) {
  std::string native = os::Utf8FromCp1252(path);
  for (char& c : native)
    if (c == '\\') c = '/';
  return native;
}
#endif

// A second name for Existing (a hard link), made by the system's own call.
bool MakeHardLink(const std::string& existing, const std::string& name) {
#ifdef _WIN32
  // Wide turns the 1252 names into the wide strings the W call needs.
  return CreateHardLinkW(os::win32::Wide(name).c_str(), os::win32::Wide(existing).c_str(), nullptr) != FALSE;
#else
  return link(NativeOf(existing).c_str(), NativeOf(name).c_str()) == 0;
#endif
}

// The log goes only to a file of its own: a link at its name (whatever it leads to) or a
// file with a second name is refused before anything else, and nothing is written or
// created through it; the refusal says why.
TEST_F(Unattended, ALogThatIsALinkOrAnotherFilesNameIsRefused) {
  const std::string package = Package("RURAR-1005.EXE", {{"Programa\\NUEVO.TXT", 'P', "nuevo"}});
  WriteFile(Dir / "suyo.txt", "suyo");
  ASSERT_TRUE(MakeHardLink(Dir / "suyo.txt", Dir / "duro.log"));
  struct Case {
    std::string Log;
    std::string Refusal;  // what the refusal starts with, after "No se puede escribir el registro: " and the log
  };
  // Only " (" is fixed for the missing folder, because the system's reason follows it.
  std::vector<Case> cases = {
      {Dir / "duro.log", Es(" (el archivo tiene más de un nombre: enlaces duros)")},
      {Folder("no-existe") + "\\instalar.log", " ("},
  };
#ifndef _WIN32
  ASSERT_EQ(symlink(NativeOf(Dir / "suyo.txt").c_str(), NativeOf(Dir / "enlace.log").c_str()), 0);
  // A dangling link whose target does not exist yet; the check at the end shows the target was not
  // created through it.
  ASSERT_EQ(symlink(NativeOf(Dir / "creado.txt").c_str(), NativeOf(Dir / "roto.log").c_str()), 0);
  const std::string link = Es(" (es un enlace simbólico o un punto de reanálisis: no se sigue)");
  cases.push_back({Dir / "enlace.log", link});
  cases.push_back({Dir / "roto.log", link});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Log);
    const std::string line = "\"" + package + "\" /S /LOG=\"" + c.Log + "\" /D=" + Folder("RURAR");
    std::string refusal;
    // The refusal text comes back through the last argument.
    EXPECT_EQ(app::RunUnattended(app::ParseCommandLine(line), package, 2, Environment(), &refusal),
              app::kExitBadArguments);
    // A prefix check (rfind at position 0), so anything the refusal adds after the expected text
    // is allowed.
    EXPECT_EQ(refusal.rfind(Es("No se puede escribir el registro: ") + c.Log + c.Refusal, 0), 0u) << refusal;
  }
  EXPECT_EQ(ReadFile(Dir / "suyo.txt"), "suyo");
  EXPECT_FALSE(os::EntryExists(Dir / "creado.txt"));
  EXPECT_FALSE(os::EntryExists(Folder("RURAR")));
}

// Another package put in the place of the running one after the announcement: it is
// refused (Windows: the held file cannot be renamed), or it changes nothing (POSIX: the
// rename succeeds, the installation reads the file it opened first).
TEST_F(Unattended, APackageSwappedInAfterTheAnnouncementIsNeverInstalled) {
  const std::string package = Package("RURAR-1005.EXE", {{"Programa\\RURAR.EXE", 'P', "anunciado"}});
  const std::string other =
      Package("OTRO.EXE", {{"Programa\\RURAR.EXE", 'P', "otro"}, {"Programa\\OTRO.TXT", 'P', "otro"}}, 11.0);
  const std::string folder = Folder("RURAR");
  bool swapped = false;
  WhileChecking = [&] {
    // If the held package cannot be renamed, the hook returns without swapping.
    if (!os::RenameFile(package, Dir / "APARTADO.EXE")) return;
    // An ASSERT here only leaves the lambda; a failure is still recorded.
    ASSERT_TRUE(os::RenameFile(other, package));
    swapped = true;
  };
  ASSERT_EQ(Run(package, "", folder), app::kExitInstalled);
#ifdef _WIN32
  EXPECT_FALSE(swapped) << "the running package was renamed while held";
#else
  EXPECT_TRUE(swapped);
#endif
  // Whether or not the swap happened, only the announced package's content is installed and
  // OTRO.TXT never appears.
  EXPECT_EQ(ReadFile(folder + "\\Programa\\RURAR.EXE"), "anunciado");
  EXPECT_FALSE(os::EntryExists(folder + "\\Programa\\OTRO.TXT"));
  EXPECT_TRUE(Logged(Es("Módulo: RURAR, versión 10.05")));
}

TEST_F(Unattended, DamagedForeignAndEncipheredPackagesAndFailedWrites) {
  const std::string folder = Folder("RURAR");
  const std::string first = "Programa\\PRIMERO.TXT";
  // PRIMERO.TXT comes first and 200000 incompressible bytes last. The altered byte therefore falls
  // in GRANDE.BIN's data after PRIMERO.TXT has extracted cleanly, which is why the case checks
  // that even that file is not left behind.
  const std::string damaged =
      Package("DANADO.EXE", {{first, 'P', "primero"}, {"Programa\\GRANDE.BIN", 'P', Noise(200000)}});
  {
    // A byte of the last block, before the trailer, is changed.
    os::File file;
    ASSERT_TRUE(file.Open(damaged, os::Access::ReadWrite, os::Share::None, os::Disposition::OpenExisting));
    uint8_t byte = 0;
    // 1008 bytes before the end of the file.
    file.Seek(-8 - 1000, os::Whence::End);
    file.ReadExact(&byte, 1);
    // Invert the byte, step back over it, and write it in place.
    byte ^= 0xFF;
    file.Seek(-1, os::Whence::Current);
    file.Write(&byte, 1);
    file.Close();
  }
  const std::string foreign = Dir / "AJENO.EXE";
  // "MZ" and zeros, with nothing the reader recognizes as a package.
  WriteFile(foreign, "MZ" + std::string(4096, '\0'));
  // An entry whose name climbs out of the install folder; the loop checks that Dir\FUERA.TXT never
  // appears.
  const std::string unsafe = Package("FUERA.EXE", {{first, 'P', "primero"}, {"..\\FUERA.TXT", 0, "fuera"}});
  // Version 2, no target module and the test key.
  const std::string enciphered = Package("CIFRADO.EXE", {{first, 'P', "secreto"}}, 2, "", 0, kKey);
  const std::string blocked = Package("BLOQUEADO.EXE", {{first, 'P', "primero"}, {"Programa\\NUEVO.TXT", 'P', "x"}});
  // A folder named NUEVO.TXT stands where the file must be written.
  MakeFolders(Folder("carpeta-en-su-lugar") + "\\Programa\\NUEVO.TXT");
  const std::string blockedLevel =
      Package("NIVEL.EXE", {{first, 'P', "primero"}, {"Programa\\Sub\\NUEVO.TXT", 'P', "x"}});
  // A file named Sub stands where a folder level must be created.
  WriteExisting(Folder("fichero-en-su-lugar") + "\\Programa\\Sub", "un fichero donde va una carpeta");

  struct Case {
    std::string Name, Package, Arguments;
    int Code;
    std::string Line;       // a line the log must hold
    std::string FirstFile;  // what the first file holds afterwards ("" nothing written at all)
  };
  const Case cases[] = {
      {"danado", damaged, "", app::kExitBadPackage,
       "Error en Programa\\GRANDE.BIN: CRC incorrecto: los datos dentro del archivo estan corrompidos", ""},
      {"ajeno", foreign, "", app::kExitBadPackage, "Firma Erronea: el archivo \"" + foreign + "\" no es valido", ""},
      {"fuera", unsafe, "", app::kExitBadPackage,
       Es("El Fichero ..\\FUERA.TXT / no es un nombre válido dentro de la Instalación. Instalación Cancelada"), ""},
      {"sin-clave", enciphered, "", app::kExitCancelled,
       Es("El paquete está cifrado y pide su clave: se rechaza (sin /KEY=)"), ""},
      {"clave-mala", enciphered, "/KEY=otra-clave-mala", app::kExitBadPackage,
       "Error en Programa\\PRIMERO.TXT: El archivo no podra desencriptarse. Introdujo una clave invalida", ""},
      {"clave", enciphered, std::string("/KEY=") + kKey, app::kExitInstalled,
       Es("El paquete está cifrado: se usa la clave de /KEY="), "secreto"},
      {"carpeta-en-su-lugar", blocked, "", app::kExitWriteFailed, "", ""},
      {"fichero-en-su-lugar", blockedLevel, "", app::kExitWriteFailed, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    os::DeleteFile(Log);
    const std::string target = Folder(c.Name);
    EXPECT_EQ(Run(c.Package, c.Arguments, target), c.Code);
    // The write-failure cases' messages depend on the system, so only their codes are checked.
    if (!c.Line.empty()) {
      EXPECT_TRUE(Logged(c.Line)) << ::testing::PrintToString(LogLines());
    }
    // The foreign file is excluded from the "Instalación Incorrecta" check.
    if (c.Code != app::kExitInstalled && c.Package != foreign) {
      EXPECT_TRUE(Logged(Es("Instalación Incorrecta")));
    }
    if (!c.FirstFile.empty()) {
      EXPECT_EQ(ReadFile(target + "\\" + first), c.FirstFile);
    } else {
      // A failed installation puts nothing in place: a damaged package, a foreign file, a
      // refused or wrong key, an unsafe name or a file that cannot be written leave the
      // installation untouched (the folders it created removed again).
      EXPECT_FALSE(os::EntryExists(target + "\\" + first));
      // These two cases made their Programa folder beforehand, so it is expected to remain.
      if (c.Package != blocked && c.Package != blockedLevel) {  // their Programa was there before
        EXPECT_FALSE(os::EntryExists(target + "\\Programa"));
      }
    }
    EXPECT_FALSE(os::EntryExists(Dir / "FUERA.TXT"));
  }
  // Only the "clave" case finishes.
  EXPECT_EQ(Shortcuts.size(), 1u) << "only the finished installation writes its shortcuts";
}

// The exit code follows the failure's type, never its text: a reworded (or translated)
// text keeps its code, and a text that reads like another failure does not borrow its.
TEST(UnattendedFailureCodes, FollowTheTypeNotTheText) {
  // The message table's cannot-create text for C:\A.TXT. It is reused below with other exception
  // types to show the text alone picks no code.
  const std::string cannotCreate = archive::FormatText(archive::TExtrMessages().CannotCreateFile, {"C:\\A.TXT"});
  const struct {
    const char* Name;
    std::shared_ptr<Exception> Failure;
    int Code;
  } cases[] = {
      {"cannot create", std::make_shared<archive::EArchiverCannotCreate>(cannotCreate), app::kExitWriteFailed},
      {"cannot create, reworded", std::make_shared<archive::EArchiverCannotCreate>("Cannot create C:\\A.TXT"),
       app::kExitWriteFailed},
      {"the package's failure in those words", std::make_shared<archive::EArchiver>(cannotCreate),
       app::kExitBadPackage},
      {"damage", std::make_shared<archive::EArchiverBadCRC>("x"), app::kExitBadPackage},
      {"wrong key", std::make_shared<archive::EArchiverBadKey>("x"), app::kExitBadPackage},
      {"inflate", std::make_shared<archive::EArchiverUncompress>("x"), app::kExitBadPackage},
      {"read error", std::make_shared<EReadError>("x"), app::kExitBadPackage},
      {"write error", std::make_shared<EWriteError>("x"), app::kExitWriteFailed},
      {"system error", std::make_shared<EOSError>("x", 5), app::kExitWriteFailed},
      {"a plain failure in those words", std::make_shared<Exception>(cannotCreate), app::kExitFailed},
  };
  // The code depends only on the exception's type: the same text gives kExitWriteFailed,
  // kExitBadPackage or kExitFailed depending on the type carrying it.
  for (const auto& c : cases) EXPECT_EQ(app::FailureExitCode(*c.Failure), c.Code) << c.Name;
}

}  // namespace
