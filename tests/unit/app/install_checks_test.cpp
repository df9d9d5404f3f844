// The install command's checks before anything is written, in their order, and the
// configured folders it reads.
#include "app/logic/install_checks.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "archive/format.h"
#include "env/utils.h"
#include "os/errors.h"
#include "os/file.h"
#include "os/fs.h"
#include "os/text.h"
#include "tests/unit/os/temp_dir.h"

namespace {

// The Programa folder under the install folder "D:\CONT\RURAR" that Check passes. Every fake file
// is keyed by a full path starting with this, so a key only matches when it is exactly the path
// the checks build (see ProgramFilePath below).
const std::string kProgram = "D:\\CONT\\RURAR\\Programa\\";

// One file's answers. The default is a writable, free file with version 0 and version information.
// Braced initializers fill the fields in order, so {true, true} means read-only and in use.
struct FakeFile {
  bool readOnly = false;
  bool inUse = false;
  double version = 0;
  bool hasVersion = true;
};

// An installation described file by file; every question the checks ask is logged.
struct Installation {
  // Keyed by full path. A path missing here makes FileExists false. The read-only, in-use and
  // version questions use at(), which throws std::out_of_range for a missing path, so asking them
  // about an absent file would escape Check as a foreign exception.
  std::map<std::string, FakeFile> files;
  // Each question as "<kind> <path>", in call order; several tests compare the whole vector, so
  // order matters.
  std::vector<std::string> log;
  // What Confirm returns for every question.
  bool answer = true;

  // The lambdas capture this, so the Installation must outlive the environment; Check builds a
  // fresh one on each call.
  app::InstallerEnvironment Environment() {
    app::InstallerEnvironment e;
    // The comma operator logs first and then yields the answer.
    e.FileExists = [this](const std::string& p) { return Log("exists", p), files.count(p) > 0; };
    e.IsFileReadOnly = [this](const std::string& p) { return Log("readonly", p), files.at(p).readOnly; };
    e.IsFileInUse = [this](const std::string& p) { return Log("inuse", p), files.at(p).inUse; };
    e.GetProgramVersion = [this](const std::string& p) {
      Log("version", p);
      // The message is the "Sin versión" text, a blank line, then the path; the version test
      // expects exactly this text back from Check.
      if (!files.at(p).hasVersion) throw Exception(Es("Sin versión") + "\r\n\r\n" + p);
      return files.at(p).version;
    };
    // The question text itself is logged, so Asked("confirm " + question) finds a specific
    // question and Asked("confirm") finds any.
    e.Confirm = [this](const std::string& question) { return Log("confirm", question), answer; };
    return e;
  }
  void Log(const char* what, const std::string& path) { log.push_back(std::string(what) + " " + path); }

  // The text of the exception the checks end with; empty when they pass.
  std::string Check(const std::string& module, bool update, double packageVersion) {
    try {
      // The install folder is given without a trailing backslash; the checks add it before
      // "Programa\".
      app::CheckInstalledProgram("D:\\CONT\\RURAR", module, update, packageVersion, Environment());
    } catch (const EAbort&) {
      // EAbort is caught ahead of Exception and reported as "<abort>", so a declined confirmation
      // is told apart from a refusal message.
      return "<abort>";
    } catch (const Exception& e) {
      return e.Message;
    }
    // Empty means every check passed.
    return std::string();
  }
  // Prefix match (rfind at position 0), so "exists " + path matches that exact question.
  bool Asked(const std::string& question) const {
    for (const std::string& line : log)
      if (line.rfind(question, 0) == 0) return true;
    return false;
  }
};

// The refusal texts: "El Fichero ", the path, a blank line (two CRLFs), then the reason.
std::string ReadOnlyText(const std::string& path) {
  return "El Fichero " + path + "\r\n\r\n" + Es("es de Sólo Lectura. Instalación Cancelada");
}
std::string InUseText(const std::string& path) {
  return "El Fichero " + path + "\r\n\r\n" + Es("está en Uso. Instalación Cancelada");
}

}  // namespace

// Cases show the rule: ASCII upper-casing, then RURAR maps to RURAR.EXE, SOCBIZ and SOCEST to
// IMPUEBIZ.BPL and IMPUEEST.BPL, any other name to name + ".BPL", and an empty name to "".
TEST(MainFile, ByTargetModule) {
  EXPECT_EQ(app::MainFileOf("RURAR"), "RURAR.EXE");
  EXPECT_EQ(app::MainFileOf("rurar"), "RURAR.EXE");
  EXPECT_EQ(app::MainFileOf("SocBiz"), "IMPUEBIZ.BPL");
  EXPECT_EQ(app::MainFileOf("SOCEST"), "IMPUEEST.BPL");
  EXPECT_EQ(app::MainFileOf("vxw12"), "VXW12.BPL");
  EXPECT_EQ(app::MainFileOf(Es("añadido")), Es("AñADIDO.BPL"));  // ASCII letters only
  EXPECT_EQ(app::MainFileOf(""), "");
  // The folder ends in a backslash here, and "Programa\" is inserted before the file name.
  EXPECT_EQ(app::ProgramFilePath("D:\\CONT\\RURAR\\", "RURAR.EXE"), kProgram + "RURAR.EXE");
}

// An empty target module asks nothing at all, even though the program file is read-only, in use
// and newer.
TEST(InstallChecks, NoTargetModuleNoQuestions) {
  Installation inst;
  inst.files[kProgram + "RURAR.EXE"] = {true, true, 99, true};
  EXPECT_EQ(inst.Check("", false, 1.0), "");
  EXPECT_TRUE(inst.log.empty());
}

// Read-only is tested before in-use, and a failing main file stops before any companion is looked
// at: the log holds just two questions.
TEST(InstallChecks, MainFileReadOnlyBeforeInUseAndBeforeItsCompanions) {
  Installation inst;
  inst.files[kProgram + "RURAR.EXE"] = {true, true};
  inst.files[kProgram + "RURAR001.BPL"] = {true, true};
  EXPECT_EQ(inst.Check("rurar", false, 10.0), ReadOnlyText(kProgram + "RURAR.EXE"));
  EXPECT_EQ(inst.log,
            (std::vector<std::string>{"exists " + kProgram + "RURAR.EXE", "readonly " + kProgram + "RURAR.EXE"}));

  // The log is not cleared; only the message is checked here.
  inst.files[kProgram + "RURAR.EXE"].readOnly = false;
  EXPECT_EQ(inst.Check("RURAR", false, 10.0), InUseText(kProgram + "RURAR.EXE"));
}

// Companions RURARnnn.BPL are examined in number order. A missing one (002) only gets the exists
// question, and the first failure (003 read-only) ends the log.
TEST(InstallChecks, CompanionsExaminedInOrderMissingOnesSkipped) {
  Installation inst;
  inst.files[kProgram + "RURAR.EXE"] = {};
  inst.files[kProgram + "RURAR001.BPL"] = {};
  inst.files[kProgram + "RURAR003.BPL"] = {true, false};
  inst.files[kProgram + "RURAR004.BPL"] = {true, false};
  inst.files[kProgram + "RURAR005.BPL"] = {true, false};
  EXPECT_EQ(inst.Check("RURAR", false, 10.0), ReadOnlyText(kProgram + "RURAR003.BPL"));
  const std::vector<std::string> expected = {
      "exists " + kProgram + "RURAR.EXE",      "readonly " + kProgram + "RURAR.EXE",
      "inuse " + kProgram + "RURAR.EXE",       "exists " + kProgram + "RURAR001.BPL",
      "readonly " + kProgram + "RURAR001.BPL", "inuse " + kProgram + "RURAR001.BPL",
      "exists " + kProgram + "RURAR002.BPL",   "exists " + kProgram + "RURAR003.BPL",
      "readonly " + kProgram + "RURAR003.BPL",
  };
  EXPECT_EQ(inst.log, expected);

  // {false, true}: writable but in use.
  inst.files[kProgram + "RURAR003.BPL"] = {false, true};
  EXPECT_EQ(inst.Check("RURAR", false, 10.0), InUseText(kProgram + "RURAR003.BPL"));
  inst.files[kProgram + "RURAR003.BPL"] = {};
  EXPECT_EQ(inst.Check("RURAR", false, 10.0), ReadOnlyText(kProgram + "RURAR004.BPL"));
  inst.files[kProgram + "RURAR004.BPL"] = {};
  // Cleared so Asked sees only the next run.
  inst.log.clear();
  // Passing with 005 present shows that no companion beyond RURAR004.BPL is asked about.
  EXPECT_EQ(inst.Check("RURAR", false, 10.0), "");  // RURAR005.BPL is nobody's business
  EXPECT_FALSE(inst.Asked("exists " + kProgram + "RURAR005.BPL"));
}

// The SOCEST module's main file is IMPUEEST.BPL. The failing RURAR001.BPL is never asked about, so
// companions belong only to RURAR.
TEST(InstallChecks, OnlyTheAccountingProgramHasCompanions) {
  Installation inst;
  inst.files[kProgram + "IMPUEEST.BPL"] = {};
  inst.files[kProgram + "RURAR001.BPL"] = {true, true};
  EXPECT_EQ(inst.Check("SOCEST", false, 1.0), "");
  EXPECT_FALSE(inst.Asked("exists " + kProgram + "RURAR001.BPL"));
}

// An update (update=true) with no main file is refused with the "No se encontró el Programa:" text
// and the path.
TEST(InstallChecks, UpdateNeedsTheProgram) {
  Installation inst;
  EXPECT_EQ(inst.Check("RURAR", true, 10.0), Es("No se encontró el Programa:") + "\r\n\r\n" + kProgram + "RURAR.EXE");
  // A full package installs where there is nothing yet: installed version 0, no question.
  inst.log.clear();
  EXPECT_EQ(inst.Check("RURAR", false, 10.0), "");
  EXPECT_EQ(inst.log, (std::vector<std::string>{"exists " + kProgram + "RURAR.EXE"}));
  // File checks come first: a read-only program fails as such even for an update.
  inst.files[kProgram + "VXW12.BPL"] = {true, false};
  EXPECT_EQ(inst.Check("VXW12", true, 10.0), ReadOnlyText(kProgram + "VXW12.BPL"));
}

TEST(InstallChecks, OlderPackageAsksBeforeReplacingANewerProgram) {
  const std::string question = Es("confirm La Versión Instalada es Mayor que la Actual. ¿Deseas Continuar?");
  struct Case {
    double installed, package;
    bool asks;
  };
  const Case cases[] = {
      {10 + 5 / 100.0, 10.05, false}, {10 + 10 / 100.0, 10.05, true}, {10 + 5 / 100.0, 10.10, false},
      {9 + 99 / 100.0, 10.0, false},  {10 + 0 / 100.0, 9.99, true},
  };
  for (const Case& c : cases) {
    // Each case runs with both answers: yes continues with "", no ends in "<abort>".
    for (bool ok : {true, false}) {
      Installation inst;
      inst.answer = ok;
      inst.files[kProgram + "RURAR.EXE"] = {false, false, c.installed};
      archive::TArchiveHeader header;  // the package version as the header's 6-byte real holds it
      // Round-tripping the package version through the header means the equal 10.05/10.05 case
      // must compare equal after the header's conversion, not only as literal doubles.
      header.SetProgramVersion(c.package);
      const std::string result = inst.Check("RURAR", true, header.ProgramVersion());
      EXPECT_EQ(inst.Asked(question), c.asks) << c.installed << " " << c.package;
      EXPECT_EQ(result, c.asks && !ok ? "<abort>" : "") << c.installed << " " << c.package;
    }
  }
}

// With update=false, an existing program still has its version read. The exception from the
// version reader ends the checks before any confirmation.
TEST(InstallChecks, ProgramWithoutVersionInformationEndsTheChecks) {
  Installation inst;
  inst.files[kProgram + "RURAR.EXE"] = {false, false, 0, false};
  EXPECT_EQ(inst.Check("RURAR", false, 1.0), Es("Sin versión") + "\r\n\r\n" + kProgram + "RURAR.EXE");
  EXPECT_FALSE(inst.Asked("confirm"));
}

// RURAR.EXE is writable and RURAR001.BPL is missing, so the refusal can only come from
// RURAR002.BPL, found through the real read-only attribute reader.
TEST(InstallChecks, RealFilesReadOnlyAttributeAndFreeProgram) {
  // The read-only attribute, not permissions: the tests may run as root.
  testing_support::TempDir temp;
  ASSERT_TRUE(os::CreateDir(temp / "Programa"));
  const std::string program = temp / "Programa\\RURAR.EXE";
  testing_support::WriteFile(program, "MZ");
  testing_support::WriteFile(temp / "Programa\\RURAR002.BPL", "MZ");
  ASSERT_TRUE(os::SetAttributes(temp / "Programa\\RURAR002.BPL", os::faReadOnly));
  app::InstallerEnvironment e;
  e.FileExists = os::FileExists;
  e.IsFileReadOnly = env::IsFileReadOnly;
  e.IsFileInUse = [](const std::string&) { return false; };
  try {
    // The temp path has no trailing backslash; the expected message shows "\Programa\" added.
    app::CheckInstalledProgram(temp.Path(), "RURAR", false, 1.0, e);
    // Reached only when the checks return normally.
    ADD_FAILURE() << "no refusal";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message, ReadOnlyText(temp.Path() + "\\Programa\\RURAR002.BPL"));
  }
}

#ifdef _WIN32
// A file opened with no sharing is seen as in use by the Windows environment's own check.
TEST(InstallChecks, WindowsEnvironmentSeesAProgramHeldOpen) {
  testing_support::TempDir temp;
  ASSERT_TRUE(os::CreateDir(temp / "Programa"));
  const std::string program = temp / "Programa\\IMPUEBIZ.BPL";
  testing_support::WriteFile(program, "MZ");
  app::InstallerEnvironment e = app::WindowsEnvironment();
  {
    os::File held;
    ASSERT_TRUE(held.Open(program, os::Access::Read, os::Share::None, os::Disposition::OpenExisting));
    try {
      app::CheckInstalledProgram(temp.Path(), "SOCBIZ", false, 1.0, e);
      ADD_FAILURE() << "no refusal";
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message, InUseText(program));
    }
  }
  // Free again, the missing version information of a file that is no program ends it.
  EXPECT_THROW(app::CheckInstalledProgram(temp.Path(), "SOCBIZ", false, 1.0, e), Exception);
}
#endif

// The six readers are called in a fixed order. Each receives the folder with a backslash added and
// the product "VXW", and each result lands in its own field.
TEST(DestinationFolders, SixReadersInOrderOnTheExtractionFolder) {
  std::vector<std::string> calls;
  // Captures the literal key pointer by value and calls by reference; calls must outlive every
  // reader made here.
  auto reader = [&calls](const char* key) {
    return [&calls, key](const std::string& folder, const std::string& product) {
      calls.push_back(std::string(key) + " " + folder + " " + product);
      // A distinct result per key, so two swapped fields would fail the checks below.
      return std::string("X:\\") + key + "\\";
    };
  };
  app::InstallerEnvironment e;
  e.ReadPathDatos = reader("DATOS");
  e.ReadPathBalances = reader("BALANCES");
  e.ReadPathEstructurasMemoria = reader("ESTRUCTURAS");
  e.ReadPathConfigDeposito = reader("DEPOSITO");
  e.ReadPathGenerador = reader("GENERADOR");
  e.ReadPathNomiAsto = reader("NOMIASTO");
  const app::DestinationFolderSet f = app::ReadDestinationFolders("C:\\QUOR\\RURAR", e);
  EXPECT_EQ(calls, (std::vector<std::string>{"DATOS C:\\QUOR\\RURAR\\ VXW", "BALANCES C:\\QUOR\\RURAR\\ VXW",
                                             "ESTRUCTURAS C:\\QUOR\\RURAR\\ VXW", "DEPOSITO C:\\QUOR\\RURAR\\ VXW",
                                             "GENERADOR C:\\QUOR\\RURAR\\ VXW", "NOMIASTO C:\\QUOR\\RURAR\\ VXW"}));
  EXPECT_EQ(f.Datos, "X:\\DATOS\\");
  EXPECT_EQ(f.Balances, "X:\\BALANCES\\");
  EXPECT_EQ(f.EstructurasMemoria, "X:\\ESTRUCTURAS\\");
  EXPECT_EQ(f.ConfigDeposito, "X:\\DEPOSITO\\");
  EXPECT_EQ(f.Generador, "X:\\GENERADOR\\");
  EXPECT_EQ(f.NomiAsto, "X:\\NOMIASTO\\");
}
