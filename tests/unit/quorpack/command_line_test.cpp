// quorpack's command line, as the system hands it over (UTF-8 words): the options every
// command takes, the exit codes, and usage errors on one line with a hint to --help.
#include <cstdio>

#include "os/fs.h"
#include "tests/unit/quorpack/quorpack_fixture.h"

namespace {

using namespace quorpack_test;

// "\"text\"", built by appending (GCC 12 at -O3 warns falsely about a short literal + string).
std::string Quoted(const std::string& text) {
  // The += returns a reference to quoted, which is copied into the result; for text "a" the result
  // is the three characters "a" with a double quote on each side.
  std::string quoted = "\"";
  quoted += text;
  return quoted += '"';
}

// Runs the words through RunQuorpackUtf8, the entry that picks the command from the first word, so
// command names, --help and --version are covered too; the terminal keeps its default settings.
RunResult RunWords(const std::vector<std::string>& words) {
  ScriptedTerminal terminal;
  return Capture([&](CommandIO& io) { return RunQuorpackUtf8(words, io); }, terminal);
}

TEST(CommandLine, OptionsExitCodesAndOneLineErrors) {
  TempDir dir;
  const std::string package = dir / "P.EXE", src = dir / "src", stub = dir / "instalar.exe";
  WritePackage(package, {{"a.txt", "a"}});
  ASSERT_TRUE(os::CreateDir(src));
  // The source folder gets one file so the build cases have something to pack.
  WriteFile(src + "\\LEEME.TXT", "leeme");
  WriteStub(stub);
  // Shared prefix for every build case; the cases extend a copy of it through with().
  const std::vector<std::string> build = {"build", "--stub", stub};

  struct Case {
    std::vector<std::string> Words;
    int Code;
    std::string Err;  // UTF-8; a usage error is this text, "; ayuda: ..." and nothing more
  };
  // Takes words by value, so build itself never grows; with(build, {"-o", x, src}) gives build
  // --stub stub -o x src.
  auto with = [](std::vector<std::string> words, const std::vector<std::string>& more) {
    words.insert(words.end(), more.begin(), more.end());
    return words;
  };
  // Exit 2 cases are usage errors checked by prefix; the others compare stderr whole. The
  // segment-size bounds: 10 and 0 fall below 128K, 2048M is 2147483648, one past the maximum, and
  // exactly 128K is accepted below. The key bounds: "corta" has 5 characters, under 10, and 66 'k'
  // is one over 65.
  const Case cases[] = {
      {{}, 2, "falta la orden"},
      {{"pack"}, 2, "orden desconocida: pack"},
      {{"info"}, 2, "falta el paquete"},
      {{"info", package, package}, 2, "sobra: " + package},
      {{"list", "--bogus", package}, 2, "opción desconocida: --bogus"},
      {{"test", "--key"}, 2, "falta el valor de --key"},
      {{"info", "-o", dir / "x", package}, 2, "opción desconocida: -o"},
      {{"extract", package}, 2, "falta la carpeta de destino (--out CARPETA)"},
      {{"extract", package, "-o"}, 2, "falta el valor de -o"},
      {with(build, {"--out", dir / "Q.EXE", "--key", "corta", src}), 2,
       "la clave de --key tiene al menos 10 caracteres y como máximo 65"},
      {with(build, {"--out", dir / "Q.EXE", "--key", std::string(66, 'k'), src}), 2,
       "la clave de --key tiene al menos 10 caracteres y como máximo 65"},
      {with(build, {"--out", dir / "Q.EXE", "--segment-size", "10", src}), 2,
       "valor no válido para --segment-size: 10 (de 128K a 2147483647 bytes)"},
      {with(build, {"--out", dir / "Q.EXE", "--segment-size", "0", src}), 2,
       "valor no válido para --segment-size: 0 (de 128K a 2147483647 bytes)"},
      {with(build, {"--out", dir / "Q.EXE", "--segment-size", "2048M", src}), 2,
       "valor no válido para --segment-size: 2048M (de 128K a 2147483647 bytes)"},
      {with(build, {"--out", dir / "Q.EXE", "--key", "clave 漢字漢字漢字漢字", src}), 2,
       "la clave tiene el carácter U+6F22, que falta en la página de códigos 1252 de los paquetes"},
      {{"info", dir / "日本.EXE"},
       2,
       Quoted(dir / "日本.EXE") + " tiene el carácter U+65E5, que falta en la página de códigos 1252 de los paquetes"},
      // Failures: the text alone, exit 1.
      {{"info", dir.Path()}, 1, Quoted(Shown(dir.Path())) + " es una carpeta, no un paquete\n"},
      {{"test", dir / "NADA.EXE"}, 1, "No existe el paquete \"" + Shown(dir / "NADA.EXE") + "\"\n"},
      // --out and -o, and --out=, for every command that writes.
      {{"extract", package, "-o", dir / "uno"}, 0, ""},
      {{"extract", "--out", dir / "dos", package}, 0, ""},
      {{"extract", "--out=" + dir / "tres", package}, 0, ""},
      {with(build, {"-o", dir / "nueva\\sub\\Q.EXE", src}), 0, ""},
      {with(build, {"--out", dir / "R.EXE", "--segment-size", "128K", src}), 0, ""},
  };
  for (const Case& c : cases) {
    std::string words;
    // Each word is followed by a space, so a failure shows the whole command line that produced
    // it.
    for (const std::string& w : c.Words) words += w + " ";
    SCOPED_TRACE(words);
    RunResult run = RunWords(c.Words);
    EXPECT_EQ(run.Code, c.Code) << run.Err;
    if (c.Code == 2) {
      // rfind(prefix, 0) == 0 is a starts-with test: the message must open with "quorpack: ", the
      // case text and "; ayuda: quorpack ".
      EXPECT_EQ(run.Err.rfind("quorpack: " + c.Err + "; ayuda: quorpack ", 0), 0u) << run.Err;
      // The first newline must be the last character, so the error fills exactly one line.
      EXPECT_EQ(run.Err.find('\n'), run.Err.size() - 1) << "one line: " << run.Err;
      // "--help\n" is seven characters, so the last seven must be exactly the hint's end.
      EXPECT_EQ(run.Err.substr(run.Err.size() - 7), "--help\n") << run.Err;
    } else {
      // Failures and successes compare stderr whole; successes expect it empty.
      EXPECT_EQ(run.Err, c.Err);
    }
  }
  // Checked after the loop: each of the three spellings of the output option wrote a.txt into its
  // own folder.
  EXPECT_TRUE(os::FileExists(dir / "uno\\a.txt") && os::FileExists(dir / "dos\\a.txt") &&
              os::FileExists(dir / "tres\\a.txt"));
  EXPECT_TRUE(os::FileExists(dir / "nueva\\sub\\Q.EXE")) << "build creates its folder, as extract does";
}

// Each command's --help exits 0 and its stdout starts with that command's usage line.
TEST(CommandLine, HelpAndVersion) {
  for (const char* command : {"info", "list", "test", "extract", "build"}) {
    RunResult run = RunWords({command, "--help"});
    EXPECT_EQ(run.Code, 0);
    EXPECT_EQ(run.Out.rfind(std::string("Uso: quorpack ") + command, 0), 0u) << run.Out;
  }
  EXPECT_EQ(RunWords({"--help"}).Out.rfind("Uso: quorpack ORDEN", 0), 0u);
  RunResult version = RunWords({"--version"});
  EXPECT_EQ(version.Code, 0);
  // Four conversions means three numbers and then a character; that character must be the newline.
  // "quorpack 1.2.3\n" passes, "quorpack 1.2\n" converts fewer than four, and "1.2.3 beta" leaves
  // a space in end.
  int major = -1, minor = -1, patch = -1;
  char end = 0;
  EXPECT_EQ(std::sscanf(version.Out.c_str(), "quorpack %d.%d.%d%c", &major, &minor, &patch, &end), 4) << version.Out;
  EXPECT_EQ(end, '\n');
}

}  // namespace
