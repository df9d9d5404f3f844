// quorpack on what a package or a request may hold against it: stored texts that would
// drive the terminal, totals of a damaged header, an archive whose offsets would wrap.
#include <limits>

#include "archive/reals.h"
#include "archive/trailer.h"
#include "os/fs.h"
#include "tests/unit/quorpack/quorpack_fixture.h"

namespace {

using namespace quorpack_test;

// A byte that a terminal takes as a command: C0 (but the line break), DEL, or a C1
// control in UTF-8 (C2 80 .. C2 9F).
bool HasRawControl(const std::string& utf8) {
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = utf8[i];
    if ((c < 0x20 && c != '\n') || c == 0x7F) return true;
    if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0) return true;
  }
  return false;
}

TEST(Untrusted, ControlCharactersOfThePackageReachNoTerminal) {
  TempDir dir;
  const std::string path = dir / "P.EXE";
  archive::ArchiveOptions options;
  options.Comment =
      "\x1b[2J\x9d"
      "0;t\x07";  // clear the screen; OSC (C1) setting the title
  options.ProgramCode = "R\x1b[31m";
  options.PackageCode = "P\x90q";  // DCS (C1)
  {
    archive::ArchiveWriter writer(path, options);
    archive::EntryOptions entry;
    entry.Name = "a\x1b]0;x\x07.txt";
    writer.AddData(entry, Bytes("uno"));
    entry.Name = "b\x8d\x7f\t.txt";
    writer.AddData(entry, Bytes("dos"));
    writer.Finish();
  }
  struct View {
    CommandRunner Command;
    std::vector<std::string> Args;
    std::vector<std::string> Shown;  // UTF-8
  };
  const View views[] = {
      {RunList, {path}, {"a\\x1B]0;x\\x07.txt\n", "b\\x8D\\x7F\\x09.txt\n"}},
      {RunInfo, {path}, {"\\x1B[2J\\x9D0;t\\x07\n", "R\\x1B[31m\n", "P\\x90q\n"}},
      {RunList, {"--json", path}, {"\"a\\u001b]0;x\\u0007.txt\"", "\"b\\u008d\\u007f\\t.txt\""}},
      {RunInfo, {"--json", path}, {"\"\\u001b[2J\\u009d0;t\\u0007\"", "\"R\\u001b[31m\"", "\"P\\u0090q\""}},
      {RunExtract, {path, "-o", dir / "out"}, {}},
  };
  for (const View& view : views) {
    SCOPED_TRACE(view.Args.front());
    RunResult run = Invoke(view.Command, view.Args);
    EXPECT_FALSE(HasRawControl(run.Out)) << run.Out;
    EXPECT_FALSE(HasRawControl(run.Err)) << run.Err;
    for (const std::string& shown : view.Shown) EXPECT_NE(run.Out.find(shown), std::string::npos) << shown << run.Out;
  }
  // The progress bar's label (the engine's status text with the entry's name).
  ScriptedTerminal terminal;
  std::ostringstream out, err;
  CommandIO io{out, err, terminal, true};
  EXPECT_EQ(RunTest({path}, io), 0) << err.str();
  EXPECT_EQ(err.str().find("\x1b]"), std::string::npos);
  EXPECT_NE(err.str().find("a\\x1B]0;x\\x07.txt"), std::string::npos) << err.str();
}

void PatchExtended(const std::string& path, int64_t at, double value) {
  uint8_t bytes[10];
  archive::EncodeExtended(value, bytes);
  PatchFile(path, at, std::vector<uint8_t>(bytes, bytes + 10));
}

TEST(Untrusted, TestCountsWhatItVerifiedWhateverTheHeaderSays) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::pair<double, const char*> totals[] = {
      {nan, "no válido"},
      {std::numeric_limits<double>::infinity(), "no válido"},
      {1e300, "1e+300"},
      {-7, "-7"},
  };
  for (const auto& [total, shown] : totals) {
    SCOPED_TRACE(shown);
    TempDir dir;
    const std::string path = dir / "P.EXE";
    const int64_t S = WritePackage(path, {{"a.txt", std::string(5000, 'a')}, {"b.txt", "hola"}});
    PatchExtended(path, S + 81, total);  // Totals.TotalSize
    PatchExtended(path, S + 91, total);  // Totals.TotalStoredSize

    RunResult test = Invoke(RunTest, {path});
    EXPECT_EQ(test.Code, 0) << test.Err;
    EXPECT_EQ(test.Out, Line(Es("Paquete correcto: 2 entradas, 5.004 bytes verificados")) + "Firmado: no\n");
    RunResult info = Invoke(RunInfo, {path});
    EXPECT_NE(info.Out.find(Line(Es("Totales:                    2 archivos, ") + Es(shown) + " bytes, " + Es(shown) +
                                 " almacenados")),
              std::string::npos)
        << info.Out;
  }
}

// A stub that would put the archive past the 32-bit offset of the trailer: refused before
// anything is written (the stub is sparse: nothing near 2 GiB is written by the test).
TEST(Untrusted, BuildRefusesAnArchiveItsOffsetsCannotReach) {
  TempDir dir;
  ASSERT_TRUE(os::CreateDir(dir / "src"));
  WriteFile(dir / "src\\LEEME.TXT", "x");
  {
    os::File stub;
    ASSERT_TRUE(stub.Open(dir / "instalar.exe", os::Access::Write, os::Share::None, os::Disposition::CreateAlways));
    stub.Write("MZ", 2);
    stub.Seek((int64_t{1} << 31) - 8, os::Whence::Begin);
    stub.Write("\0\0\0\0\0\0\0\0", 8);  // no trailer of its own
  }
  const std::string package = dir / "P.EXE";
  RunResult build = Invoke(RunBuild, {"--stub", dir / "instalar.exe", "--out", package, dir / "src"});
  EXPECT_EQ(build.Code, 1);
  EXPECT_EQ(build.Out, "");
  EXPECT_EQ(build.Err, Line(Es("El programa de instalación y lo que le sigue superan los 2147483647 bytes en que "
                               "debe empezar el archivo")));
  EXPECT_FALSE(os::FileExists(package));
}

}  // namespace
