// quorpack extract never writes outside its folder; key and segment prompts are asked on a
// terminal and refused without one, ending in the engine's text.
#include <algorithm>

#include "os/fs.h"
#include "tests/unit/os/lookup_log.h"
#include "tests/unit/quorpack/quorpack_fixture.h"
#include "tools/quorpack/contained_path.h"

namespace {

using namespace quorpack_test;

TEST(Extract, DriveAndNetworkNamesLandInsideTheFolder) {
  TempDir dir;
  const std::string package = dir / "P.EXE";
  WritePackage(package, {{"C:\\Quor\\Temp\\a.txt", "a"},
                         {"\\\\servidor\\recurso\\b.txt", "b"},
                         {"\\raiz\\c.txt", "c"},
                         {"ok\\sub\\f.txt", "f"}});
  // The drive and the server the names ask for are never looked up: the containment
  // decides before the engine would.
  testing_support::LookupLog looked;
  RunResult run = Invoke(RunExtract, {package, "-o", dir / "out"});
  EXPECT_EQ(looked.Under("\\\\"), std::vector<std::string>());
  EXPECT_EQ(looked.Under("C:\\Quor"), std::vector<std::string>());
  EXPECT_EQ(std::count(looked.Paths().begin(), looked.Paths().end(), "C:\\"), 0);  // the drive's root
  EXPECT_FALSE(looked.Paths().empty());  // the folder's own files were looked at
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(ReadFile(dir / "out\\C\\Quor\\Temp\\a.txt"), "a");
  EXPECT_EQ(ReadFile(dir / "out\\servidor\\recurso\\b.txt"), "b");
  EXPECT_EQ(ReadFile(dir / "out\\raiz\\c.txt"), "c");
  EXPECT_EQ(ReadFile(dir / "out\\ok\\sub\\f.txt"), "f");
  EXPECT_FALSE(os::FileExists("C:\\Quor\\Temp\\a.txt"));
  // Every block is checked first (the stored names), then the files are written.
  EXPECT_EQ(run.Out,
            "Verificando C:\\Quor\\Temp\\a.txt (1)\nVerificando \\\\servidor\\recurso\\b.txt (1)\n"
            "Verificando \\raiz\\c.txt (1)\nVerificando ok\\sub\\f.txt (1)\n"
            "Extrayendo C:\\Quor\\Temp\\a.txt (1)\nExtrayendo \\\\servidor\\recurso\\b.txt (1)\n"
            "Extrayendo \\raiz\\c.txt (1)\nExtrayendo ok\\sub\\f.txt (1)\n"
            "4 entradas extraídas en " +
                Shown(dir / "out") + "\n");
}

TEST(Extract, NamesThatClimbOutAreRefused) {
  const std::pair<const char*, bool> cases[] = {
      // name, true: climbs out (else: a name Windows cannot hold)
      {"..\\evil.txt", true},     {"a\\..\\..\\evil.txt", true}, {"a/../../evil.txt", true},
      {"C:..\\evil.txt", true},   {"\\\\..\\evil.txt", true},    {"a\\.. \\..\\evil.txt", true},
      {"a\\...\\evil.txt", true}, {"a\\.\\evil.txt", true},      {"a\\CON", false},
      {"nul.txt", false},         {"d:evil.txt", false},         {"\\\\?\\C:\\evil.txt", false},
      {"a\\b:evil.txt", false},   {"a\\b/evil.txt", false},      {"a\\b?.txt", false},
  };
  for (const auto& [name, climbs] : cases) {
    SCOPED_TRACE(name);
    TempDir dir;
    const std::string package = dir / "P.EXE";
    WritePackage(package, {{name, "evil"}});
    RunResult run = Invoke(RunExtract, {package, "-o", dir / "a\\b\\out"});
    EXPECT_EQ(run.Code, 1);
    const std::string message = climbs
                                    ? Es("El nombre \"") + name + Es("\" sale de la carpeta de destino: no se extrae")
                                    : Es("Nombre no válido en el paquete: \"") + name + "\"";
    EXPECT_EQ(run.Err, Line(message));
    for (const char* folder : {"", "\\a", "\\a\\b", "\\a\\b\\out", "\\a\\b\\out\\a"})
      EXPECT_FALSE(os::FileExists(dir.Path() + folder + "\\evil.txt")) << folder;
  }
}

TEST(Extract, ContainedFolderKeepsTheEnginesFileNamePart) {
  EXPECT_EQ(ContainedFolder("R", "x.txt"), "R\\");
  EXPECT_EQ(ContainedFolder("R", "Vacia\\"), "R\\Vacia\\");
  EXPECT_EQ(ContainedFolder("R\\", "C:\\a\\b\\x"), "R\\C\\a\\b\\");
  EXPECT_EQ(ContainedFolder("R", "\\\\srv\\share\\x"), "R\\srv\\share\\");
}

TEST(Extract, KeyPromptOnATerminalAndRefusalWithoutOne) {
  TempDir dir;
  const std::string package = dir / "P.EXE";
  archive::ArchiveOptions options;
  options.Key = "clave-secreta-1";
  WritePackage(package, {{"a.txt", std::string(70000, 'a')}}, options);
  const std::string badKey = Line(archive::TExtrMessages().BadKey);

  RunResult noTerminal = Invoke(RunTest, {package});
  EXPECT_EQ(noTerminal.Code, 1);
  EXPECT_EQ(noTerminal.Err, badKey);
  EXPECT_EQ(Invoke(RunTest, {"--key", "otra-clave-99", package}).Err, badKey);
  EXPECT_EQ(Invoke(RunExtract, {package, "-o", dir / "out"}).Err, badKey);

  ScriptedTerminal terminal;
  terminal.IsInteractive = true;
  terminal.Answers = {"clave-secreta-1"};
  RunResult typed = Invoke(RunExtract, {package, "-o", dir / "out"}, terminal);
  EXPECT_EQ(typed.Code, 0) << typed.Err;
  EXPECT_EQ(ReadFile(dir / "out\\a.txt"), std::string(70000, 'a'));
  EXPECT_NE(terminal.Shown.find(Es("Clave de desencripción:")), std::string::npos) << terminal.Shown;

  // On a console the question starts on a line of its own, after the progress bar; a key
  // with a character code page 1252 lacks is asked again (it would open nothing).
  ScriptedTerminal console;
  console.IsInteractive = true;
  console.Answers = {"clave 漢字漢字漢字漢字", "clave-secreta-1"};
  std::ostringstream out, screen;
  console.Screen = &screen;
  CommandIO io{out, screen, console, true};
  EXPECT_EQ(RunTest({package}, io), 0) << screen.str();
  const std::string prompt = os::Utf8FromCp1252(Es("[") + archive::TExtrMessages().SystemMessage + "] " +
                                                archive::TExtrMessages().EnterDecryptKey);
  EXPECT_NE(screen.str().find("\x1b[K\r\x1b[K" + prompt), std::string::npos) << "a bar, cleared: " << screen.str();
  EXPECT_NE(console.Shown.find(Es("escríbala de nuevo")), std::string::npos) << console.Shown;
  EXPECT_TRUE(console.Answers.empty());

  ScriptedTerminal closed;  // the input ends: the prompt is cancelled
  closed.IsInteractive = true;
  RunResult cancelled = Invoke(RunTest, {package}, closed);
  EXPECT_EQ(cancelled.Code, 1);
  EXPECT_EQ(cancelled.Err, Line(Es("Operación cancelada")));
}

TEST(Extract, MissingSegmentAskedOnATerminalAndRefusedWithoutOne) {
  TempDir dir;
  const std::string package = dir / "DATOS-1.EXE";
  archive::ArchiveOptions options;
  options.BlockSize = 16384;
  options.SegmentSize = 40000;
  WritePackage(package, {{"a.bin", AsString(NoiseContent(100000, 3))}}, options);
  ASSERT_TRUE(os::FileExists(dir / "DATOS.002"));
  ASSERT_TRUE(os::CreateDir(dir / "otro"));
  ASSERT_TRUE(os::RenameFile(dir / "DATOS.001", dir / "otro\\DATOS.001"));

  RunResult refused = Invoke(RunTest, {package});
  EXPECT_EQ(refused.Code, 1);
  EXPECT_EQ(refused.Err,
            Line(archive::FormatText(archive::TExtrMessages().WrongSegment, {int64_t{2}, std::string("DATOS")})));

  ScriptedTerminal terminal;
  terminal.IsInteractive = true;
  // Asked twice: by the check of every block before the first write, then by the
  // extraction (segments are found by their names again).
  terminal.Answers = {dir / "otro\\DATOS.001", dir / "otro\\DATOS.001"};
  RunResult found = Invoke(RunExtract, {package, "-o", dir / "out"}, terminal);
  EXPECT_EQ(found.Code, 0) << found.Err << terminal.Shown;
  EXPECT_EQ(ReadFile(dir / "out\\a.bin"), AsString(NoiseContent(100000, 3)));
  EXPECT_NE(terminal.Shown.find(Es("Introduzca Directorio del archivo.")), std::string::npos) << terminal.Shown;
}

}  // namespace
