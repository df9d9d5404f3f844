// quorpack build: a folder packed, tested and extracted again comes back byte for byte,
// with its dates (2-second resolution), read-only attribute and empty folders, in every
// form the writer knows (plain, split, solid, enciphered, one or two threads, --best).
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#endif

#include "archive/trailer.h"
#include "os/datetime.h"
#include "os/folder.h"
#include "os/fs.h"
#include "tests/unit/quorpack/quorpack_fixture.h"
#include "tools/quorpack/package_reader.h"

namespace {

using namespace quorpack_test;

// One file of the source tree. Name is relative to the source root and separated by backslashes;
// Content is written as given and compared byte for byte after extraction.
struct TestSourceFile {
  std::string Name;
  std::string Content;
};

// Odd seconds: the package keeps the file system's 2-second resolution.
void SetDate(const std::string& path, int hour) {
  // Only the hour differs between files, so dates swapped between two files are caught.
  os::DateTimeParts parts{2013, 1, 10, hour, 52, 55, 0};
  int64_t utc = 0;
  // The parts go through the packed file date first, so the time set on disk already has the
  // resolution the package keeps and the dates can be compared exactly after extraction.
  ASSERT_TRUE(os::FileDateToFileTimeUtc(os::EncodeFileDate(parts), utc));
  os::File file;
  ASSERT_TRUE(file.Open(path, os::Access::Write, os::Share::None, os::Disposition::OpenExisting));
  file.SetLastWriteTime(utc);
  file.Close();
}

// Built afresh on each call, so MakeSource and ExpectSameTree work from one list. The sizes add up
// to 150000 + 200000 + 30 + 0 + 12 = 350.042 bytes, the figure the build and test output must
// report; the five files plus the empty folder make the 6 entries.
std::vector<TestSourceFile> SourceFiles() {
  return {
      {"Programa\\RURAR.EXE", AsString(NoiseContent(150000, 7))},
      {"Programa\\Ayuda\\LEEME.TXT", AsString(TextContent(200000, 8))},
      {"Datos\\EMPRESAS.DAT", "EMPRESA;EJERCICIO\r\n0001;2026\r\n"},
      {Es("Datos\\Vacío.dat"), ""},
      {Es("Léame.txt"), "Rurar Quor\r\n"},
  };
}

// The source folder: the files above (dated), an empty folder, a read-only file.
void MakeSource(const std::string& root) {
  // The empty string makes the root itself the first folder created. A folder that already exists
  // is not a failure. Estructuras gets no files and stays the empty folder.
  for (const char* folder : {"", "\\Programa", "\\Programa\\Ayuda", "\\Datos", "\\Datos\\Estructuras"})
    ASSERT_TRUE(os::CreateDir(root + folder) || os::LastError() == os::kErrorAlreadyExists) << folder;
  // Hours start at 8 and rise by one per file, in SourceFiles order.
  int hour = 8;
  for (const TestSourceFile& f : SourceFiles()) {
    WriteFile(root + "\\" + f.Name, f.Content);
    SetDate(root + "\\" + f.Name, hour++);
  }
  // Read-only is the Windows attribute (root passes the POSIX write bits anyway).
  ASSERT_TRUE(os::SetAttributes(root + "\\" + Es("Léame.txt"), os::faReadOnly));
  // The empty folder's date, long before any build.
  os::Folder datos;
  int64_t utc = 0;
  ASSERT_TRUE(os::FileDateToFileTimeUtc(os::EncodeFileDate(os::DateTimeParts{2013, 1, 9, 7, 52, 55, 0}), utc));
  // The date is set through the parent folder's handle, naming the child, instead of by a full
  // path.
  ASSERT_TRUE(datos.OpenPath(root + "\\Datos", os::Links::Follow));
  ASSERT_TRUE(datos.SetLastWriteTime("Estructuras", utc));
}

// A folder's last-write time at the packed 2-second resolution.
int32_t FolderDate(const std::string& path) {
  // kNoFileDate stands for a time that cannot be read; ExpectSameTree rules it out for the source.
  int64_t utc = 0;
  return os::GetLastWriteTime(path, utc) ? os::FileTimeUtcToFileDate(utc) : os::kNoFileDate;
}

// Each listed file is compared by content, date and read-only bit, then the empty folder by
// existence and date. Files not listed in SourceFiles are not checked.
void ExpectSameTree(const std::string& source, const std::string& copy) {
  for (const TestSourceFile& f : SourceFiles()) {
    SCOPED_TRACE(f.Name);
    const std::string a = source + "\\" + f.Name, b = copy + "\\" + f.Name;
    EXPECT_EQ(ReadFile(b), f.Content);
    EXPECT_EQ(os::FileAge(b), os::FileAge(a));
    // This guards against both sides failing alike, since two kNoFileDate values would compare
    // equal above.
    EXPECT_NE(os::FileAge(b), os::kNoFileDate);
    EXPECT_EQ(os::GetAttributes(b) & os::faReadOnly, os::GetAttributes(a) & os::faReadOnly);
  }
  EXPECT_TRUE(os::DirectoryExists(copy + "\\Datos\\Estructuras"));
  EXPECT_EQ(FolderDate(copy + "\\Datos\\Estructuras"), FolderDate(source + "\\Datos\\Estructuras"))
      << "an empty folder gets its stored date";
  // The same guard for the folder date, applied to the source side.
  EXPECT_NE(FolderDate(source + "\\Datos\\Estructuras"), os::kNoFileDate);
}

const char* const kManifest =
    "program-code = RURAR\n"
    "version = 10.05\n"
    "date = 2026-12-01\n"
    "package-code = RURAR-1005\n"
    "target-module = RURAR\n"
    "default-code = X\n"
    "[codes]\n"
    "Datos\\Estructuras\\* = 1\n"
    "Datos\\* = I\n"
    "*.EXE = P\n";

TEST(Build, RoundTripsInEveryForm) {
  // Options go only to the build. ReadOptions go to test and extract, so only the enciphered form
  // passes its key back. Split says whether a second segment file must appear.
  struct PackageForm {
    const char* Name;
    std::vector<std::string> Options;
    std::vector<std::string> ReadOptions;
    bool Split;
  };
  const PackageForm forms[] = {
      {"plain", {}, {}, false},
      {"one thread", {"--threads", "1"}, {}, false},
      {"split", {"--segment-size", "128K"}, {}, true},
      {"solid", {"--solid"}, {}, false},
      {"enciphered", {"--key", "clave-secreta-1"}, {"--key", "clave-secreta-1"}, false},
      {"strongest", {"--best"}, {}, false},
  };
  for (const PackageForm& form : forms) {
    SCOPED_TRACE(form.Name);
    // Each form gets a fresh folder, so nothing left by one form can satisfy the checks of the
    // next.
    TempDir dir;
    MakeSource(dir / "src");
    WriteStub(dir / "instalar.exe");
    WriteFile(dir / "rurar.manifest", kManifest);
    const std::string package = dir / "RURAR-1005.EXE";
    // The form's options are inserted after these, and the source folder always comes last.
    std::vector<std::string> args = {"--stub", dir / "instalar.exe", "--out",
                                     package,  "--manifest",         dir / "rurar.manifest"};
    args.insert(args.end(), form.Options.begin(), form.Options.end());
    args.push_back(dir / "src");
    RunResult build = Invoke(RunBuild, args);
    ASSERT_EQ(build.Code, 0) << build.Err;
    EXPECT_EQ(build.Err, "");
    // Only the start of stdout is fixed. The thousands separator is a dot, and the 6 entries
    // include the empty folder.
    EXPECT_EQ(build.Out.rfind("Paquete creado: " + Shown(package) + " (6 entradas, 350.042 bytes de datos)\n", 0), 0u)
        << build.Out;
    EXPECT_EQ(archive::ReadArchiveOffset(package), 4096);  // right after the stub
    // A segment file may exist only for the split form. With 128K segments the 350.042 bytes
    // cannot fit in one, so RURAR.001 must appear.
    EXPECT_EQ(os::FileExists(dir / "RURAR.001"), form.Split);

    std::vector<std::string> test = form.ReadOptions;
    test.push_back(package);
    RunResult tested = Invoke(RunTest, test);
    EXPECT_EQ(tested.Code, 0) << tested.Err;
    // Testing must verify the same 350.042 bytes the build reported.
    EXPECT_EQ(tested.Out, Line(Es("Paquete correcto: 6 entradas, 350.042 bytes verificados")) + "Firmado: no\n");

    std::vector<std::string> extract = {package, "-o", dir / "out"};
    extract.insert(extract.end(), form.ReadOptions.begin(), form.ReadOptions.end());
    RunResult extracted = Invoke(RunExtract, extract);
    ASSERT_EQ(extracted.Code, 0) << extracted.Err;
    // Dates, the read-only bit and the empty folder must survive every form, the solid and
    // enciphered ones included.
    ExpectSameTree(dir / "src", dir / "out");
    // Every line names the stored path; the summary counts the entries, the folder too.
    for (const char* line : {"Extrayendo Programa\\RURAR.EXE (150000)\n", "Creando carpeta Datos\\Estructuras\\\n"})
      EXPECT_NE(extracted.Out.find(line), std::string::npos) << line << extracted.Out;
    EXPECT_NE(extracted.Out.find("\n6 entradas extraídas en " + Shown(dir / "out") + "\n"), std::string::npos)
        << extracted.Out;
  }
}

TEST(Build, OrderCodesAndHeaderFromTheManifest) {
  TempDir dir;
  MakeSource(dir / "src");
  WriteStub(dir / "instalar.exe");
  WriteFile(dir / "rurar.manifest", kManifest);
  const std::string package = dir / "RURAR-1005.EXE";
  ASSERT_EQ(Invoke(RunBuild, {"--stub", dir / "instalar.exe", "--out", package, "--manifest", dir / "rurar.manifest",
                              dir / "src"})
                .Code,
            0);

  // Names compared level by level without regard to case: a folder's contents together.
  std::vector<std::string> names;
  std::vector<char> codes;
  // The package is read directly, from the offset its trailer gives, so the names and tags seen
  // are those stored in it.
  archive::TExtractor reader;
  reader.SetStartOffset(archive::ReadArchiveOffset(package));
  reader.SetFileName(package);
  reader.SetOptions(reader.Options().Include(archive::oShowEmptyFolders));
  reader.OnEnumeration = [&](archive::TObject*, const archive::TFileEntry& e) {
    names.push_back(e.Name);
    // UserTag carries the manifest code as a character.
    codes.push_back(static_cast<char>(e.UserTag));
  };
  reader.Open();
  reader.Enumerate();
  EXPECT_EQ(names, (std::vector<std::string>{"Datos\\EMPRESAS.DAT", "Datos\\Estructuras\\", Es("Datos\\Vacío.dat"),
                                             Es("Léame.txt"), "Programa\\Ayuda\\LEEME.TXT", "Programa\\RURAR.EXE"}));
  EXPECT_EQ(std::string(codes.begin(), codes.end()), "I1IXXP");
  const archive::TArchiveHeader& h = reader.Header();
  EXPECT_EQ(h.ProgramCode(), "RURAR");
  EXPECT_EQ(h.PackageCode(), "RURAR-1005");
  EXPECT_EQ(h.TargetModule(), "RURAR");
  // The manifest's 2026-12-01 is read as day 1, month 12, year 2026.
  EXPECT_EQ(h.ProgramDate(), archive::EncodeProgramDate(1, 12, 2026));
  // The version is a floating value, so 10.05 is compared within a small tolerance.
  EXPECT_NEAR(h.ProgramVersion(), 10.05, 1e-9);
  // A build of one segment sets hfLastSegment together with hfOwnArchive, and no other flag.
  EXPECT_EQ(h.HeaderFlags, archive::hfOwnArchive | archive::hfLastSegment);
}

TEST(Build, RefusesBadRequests) {
  TempDir dir;
  MakeSource(dir / "src");
  WriteStub(dir / "instalar.exe");
  WriteFile(dir / "notexe.exe", "not a program");
  WriteFile(dir / "largo.manifest", "comment = " + std::string(65000, 'x'));  // a header that fills a segment
  const std::string stub = dir / "instalar.exe", out = dir / "P.EXE", src = dir / "src";
  // A package whose stub is only MZ. Given as a stub, it must be refused because it already
  // carries a package.
  WritePackage(dir / "paquete.exe", {{"a", "a"}}, [] {
    archive::ArchiveOptions o;
    o.Stub.assign({'M', 'Z'});
    return o;
  }());
  struct Case {
    std::vector<std::string> Args;
    int Code;
    std::string Message;  // the start of stderr
  };
  // Code 2 marks a problem in the arguments, code 1 a failure met while reading the stub or the
  // source. Only the start of stderr is matched, so details such as the 128K range and the exact
  // minimum segment size are not fixed here.
  const Case cases[] = {
      {{"--out", out, src}, 2, "quorpack: falta --stub EXE"},
      {{"--stub", stub, src}, 2, "quorpack: falta --out PAQUETE"},
      {{"--stub", stub, "--out", dir / "P.PAQ", src}, 2, "quorpack: el paquete lleva la extensión .EXE"},
      {{"--stub", stub, "--out", out}, 2, "quorpack: falta la carpeta"},
      {{"--stub", stub, "--out", out, "--threads", "0", src}, 2, "quorpack: valor no válido para --threads: 0"},
      {{"--stub", stub, "--out", out, "--segment-size", "1X", src}, 2, "quorpack: valor no válido para --segment-size"},
      {{"--stub", stub, "--out", src + "\\P.EXE", src}, 2, "quorpack: el paquete no puede estar dentro de la carpeta"},
      {{"--stub", stub, "--out", out, "--key", "corta", src},
       2,
       "quorpack: la clave de --key tiene al menos 10 caracteres"},
      {{"--stub", stub, "--out", out, "--segment-size", "200", src},
       2,
       "quorpack: valor no válido para --segment-size: 200 (de 128K"},
      {{"--stub", stub, "--out", out, "--segment-size", "128K", "--manifest", dir / "largo.manifest", src},
       2,
       "quorpack: --segment-size: estos archivos necesitan segmentos de al menos 131"},
      {{"--stub", dir / "notexe.exe", "--out", out, src},
       1,
       "El programa de instalación no es un ejecutable de Windows"},
      {{"--stub", dir / "paquete.exe", "--out", out, src}, 1, "El programa de instalación ya lleva un paquete"},
      {{"--stub", stub, "--out", out, dir / "nada"}, 1, "No existe la carpeta"},
  };
  for (const Case& c : cases) {
    RunResult run = Invoke(RunBuild, c.Args);
    EXPECT_EQ(run.Code, c.Code) << c.Message << "\n" << run.Err;
    EXPECT_EQ(run.Err.rfind(c.Message, 0), 0u) << run.Err;
    EXPECT_FALSE(os::FileExists(out)) << c.Message;  // an unfinished package is removed
  }
}

TEST(Build, AsksForTheKeyTwiceOnATerminal) {
  TempDir dir;
  MakeSource(dir / "src");
  WriteStub(dir / "instalar.exe");
  const std::string package = dir / "P.EXE";
  ScriptedTerminal terminal;
  terminal.IsInteractive = true;
  // Answers are used in order. The first key is too short; then a key is followed by a
  // confirmation that differs, which starts the prompt over; the last pair matches.
  terminal.Answers = {"corta", "clave-secreta-1", "otra-clave-1", "clave-secreta-1", "clave-secreta-1"};
  RunResult run =
      Invoke(RunBuild, {"--stub", dir / "instalar.exe", "--out", package, "--ask-key", dir / "src"}, terminal);
  ASSERT_EQ(run.Code, 0) << run.Err;
  // An empty queue shows that every scripted answer was read.
  EXPECT_TRUE(terminal.Answers.empty());
  for (const char* shown : {"Clave de encriptamiento:", "La clave es muy corta.",
                            "Confirma clave de encripción:", "La clave no se confirmo. Introducela de nuevo."})
    EXPECT_NE(terminal.Shown.find(Es(shown)), std::string::npos) << shown;
  // Testing succeeds with the confirmed key, so that key is the one the package was enciphered
  // with.
  EXPECT_EQ(Invoke(RunTest, {"--key", "clave-secreta-1", package}).Code, 0);

  // Without a terminal nobody can type it.
  RunResult refused = Invoke(RunBuild, {"--stub", dir / "instalar.exe", "--out", package, "--ask-key", dir / "src"});
  // Code 2, as for the refused arguments in RefusesBadRequests.
  EXPECT_EQ(refused.Code, 2);
}

// What a user makes of a folder: warnings for the manifest's routing, names outside code
// page 1252 refused as they are on disk, counts in good Spanish.
TEST(Build, WarnsRefusesAndCountsAsAUserReadsIt) {
  TempDir dir;
  WriteStub(dir / "instalar.exe");
  for (const char* folder : {"src", "src\\Datos", "src\\Datos\\Muchos"}) ASSERT_TRUE(os::CreateDir(dir / folder));
  WriteFile(dir / "src\\Datos\\f001.txt", "a");
  WriteFile(dir / "src\\Datos\\Muchos\\f001.txt", "b");
  // Nada\* matches nothing in src, and Datos\* sends both f001.txt files to one configured folder;
  // these two facts give the two warnings.
  WriteFile(dir / "p.manifest", "[codes]\nNada\\* = P\nDatos\\* = I\n");
  RunResult warned = Invoke(RunBuild, {"--stub", dir / "instalar.exe", "--out", dir / "P.EXE", "--manifest",
                                       dir / "p.manifest", dir / "src"});
  // Warnings leave the exit code at 0.
  EXPECT_EQ(warned.Code, 0) << warned.Err;
  EXPECT_EQ(warned.Err, Line(Es("quorpack: aviso: manifiesto, línea 2: el patrón \"Nada\\*\" no coincide con ningún "
                                "archivo")) +
                            Line(Es("quorpack: aviso: \"Datos\\f001.txt\" y \"Datos\\Muchos\\f001.txt\" van a la misma "
                                    "carpeta configurada (PATHDATOS) con el mismo nombre, f001.txt: uno ocupa el lugar "
                                    "del otro")));

  // One file of one byte.
  ASSERT_TRUE(os::CreateDir(dir / "uno"));
  WriteFile(dir / "uno\\a.txt", "a");
  RunResult one = Invoke(RunBuild, {"--stub", dir / "instalar.exe", "--out", dir / "UNO.EXE", dir / "uno"});
  // With one entry and one byte, the words stay singular: entrada, byte.
  EXPECT_EQ(one.Out.rfind("Paquete creado: " + Shown(dir / "UNO.EXE") + " (1 entrada, 1 byte de datos)\n", 0), 0u)
      << one.Out;
  EXPECT_EQ(Invoke(RunTest, {dir / "UNO.EXE"}).Out,
            Line("Paquete correcto: 1 entrada, 1 byte verificado") + "Firmado: no\n");
  EXPECT_NE(Invoke(RunInfo, {dir / "UNO.EXE"}).Out.find("1 archivo, 1 byte, "), std::string::npos);
  EXPECT_NE(Invoke(RunList, {dir / "UNO.EXE"}).Out.find("\n1 entrada, 1 byte, "), std::string::npos);

  // A name code page 1252 cannot hold, named as it is on disk; no package is written.
  const std::string dirName = ShownPath(dir / "src");
  // The shown path becomes a UTF-8 std::filesystem path, so a name outside code page 1252 can be
  // written on disk directly.
  std::filesystem::path native(std::u8string(dirName.begin(), dirName.end()));
  native /= u8"日本.txt";
  std::ofstream(native) << "x";
  ASSERT_TRUE(std::filesystem::exists(native));
  RunResult refused = Invoke(RunBuild, {"--stub", dir / "instalar.exe", "--out", dir / "Q.EXE", dir / "src"});
  EXPECT_EQ(refused.Code, 1);
  // The message names the first character of the name that code page 1252 lacks, here U+65E5.
  EXPECT_EQ(refused.Err, Shown(dir / "src\\") +
                             "日本.txt: el nombre tiene el carácter U+65E5, que falta en la "
                             "página de códigos 1252 de los paquetes\n");
  EXPECT_FALSE(os::FileExists(dir / "Q.EXE"));
  std::filesystem::remove(native);
}

}  // namespace

namespace {

// A package of 2028 carries the word of the date window, and info reads it back.
TEST(Build, DateAfter2027) {
  TempDir dir;
  ASSERT_TRUE(os::CreateDir(dir / "src"));
  WriteFile(dir / "src\\LEEME.TXT", "x");
  WriteStub(dir / "instalar.exe");
  WriteFile(dir / "p.manifest", "date = 2028-03-01\n");
  const std::string package = dir / "P.EXE";
  RunResult build = Invoke(
      RunBuild, {"--stub", dir / "instalar.exe", "--out", package, "--manifest", dir / "p.manifest", dir / "src"});
  ASSERT_EQ(build.Code, 0) << build.Err;

  PackageReader reader(package);
  // The stored program date is compared as a raw value. info must turn it back into 1 March 2028,
  // both in JSON and in text.
  EXPECT_EQ(reader.ReadFileHeader().ProgramDate(), 0x0061);
  RunResult json = Invoke(RunInfo, {"--json", package});
  EXPECT_NE(json.Out.find("\"programDate\":{\"day\":1,\"month\":3,\"year\":2028}"), std::string::npos) << json.Out;
  RunResult text = Invoke(RunInfo, {package});
  EXPECT_NE(text.Out.find("Fecha del programa:         01/03/2028\n"), std::string::npos) << text.Out;
  // The manifest gives only one date, and the package date shows the same day.
  EXPECT_NE(text.Out.find("Fecha del paquete:          01/03/2028\n"), std::string::npos) << text.Out;
}

TEST(Build, WithoutADateThePackageTakesTheDayItIsBuilt) {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (epoch && *epoch) GTEST_SKIP() << "SOURCE_DATE_EPOCH is set: the date is that day (reproducible_test.cpp)";
  TempDir dir;
  MakeSource(dir / "src");
  WriteStub(dir / "instalar.exe");
  const std::string package = dir / "P.EXE";
  auto today = [] {
    std::time_t now = std::time(nullptr);
    // The day is taken in local time, because the expected date is the local calendar day.
    std::tm local = *std::localtime(&now);
    return "\"programDate\":{\"day\":" + std::to_string(local.tm_mday) +
           ",\"month\":" + std::to_string(local.tm_mon + 1) + ",\"year\":" + std::to_string(local.tm_year + 1900) + "}";
  };
  const std::string before = today();
  ASSERT_EQ(Invoke(RunBuild, {"--stub", dir / "instalar.exe", "--out", package, dir / "src"}).Code, 0);
  const std::string after = today();  // the build may run across midnight
  RunResult info = Invoke(RunInfo, {"--json", package});
  EXPECT_TRUE(info.Out.find(before) != std::string::npos || info.Out.find(after) != std::string::npos) << info.Out;
}

#ifndef _WIN32
namespace links {

// Turns a test path into the form POSIX calls take: code page 1252 to UTF-8, and every backslash
// to a slash.
std::string Native(const std::string& path) {
  std::string native = os::Utf8FromCp1252(path);
  for (char& c : native)
    if (c == '\\') c = '/';
  return native;
}

void Symlink(const std::string& target, const std::string& link) {
  // The target is passed unchanged, so a relative target such as .. or tubo resolves from the
  // link's own folder.
  ASSERT_EQ(symlink(target.c_str(), Native(link).c_str()), 0) << link;
}

void Socket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string native = Native(path);
  // sun_path must hold the name and its terminating zero, hence the strict less-than.
  ASSERT_LT(native.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, native.c_str(), native.size() + 1);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);  // the socket file stays
}

}  // namespace links

// Whatever is in the source folder besides files and folders: refused with its name, never
// followed out of the folder (a private key beside it) nor read forever (/dev/zero).
// --follow-links takes a link inside the folder as its target.
TEST(Build, LinksDevicesFifosAndSocketsInTheSource) {
  // Plant receives the source folder and a folder beside it holding a file that must never end up
  // in the package.
  struct Case {
    const char* Name;
    std::function<void(const std::string& src, const std::string& outside)> Plant;
    std::string Refusal;          // without --follow-links
    std::string FollowedRefusal;  // with it ("" packs)
  };
  // Without --follow-links, every link is refused by name. With it, a link passes only when its
  // target lies inside the folder, is a file or a folder, and forms no loop.
  const Case cases[] = {
      {"a file outside",
       [](auto& src, auto& outside) { links::Symlink(links::Native(outside + "\\clave.pem"), src + "\\clave.pem"); },
       "Enlace en la carpeta: \"clave.pem\" (no se sigue sin --follow-links)",
       "Enlace que lleva fuera de la carpeta: \"clave.pem\""},
      {"a folder outside",
       [](auto& src, auto& outside) { links::Symlink(links::Native(outside), src + "\\Programa\\fuera"); },
       "Enlace en la carpeta: \"Programa\\fuera\"", "Enlace que lleva fuera de la carpeta: \"Programa\\fuera\""},
      {"/dev/zero", [](auto& src, auto&) { links::Symlink("/dev/zero", src + "\\cero.bin"); },
       "Enlace en la carpeta: \"cero.bin\"", "Enlace que lleva fuera de la carpeta: \"cero.bin\""},
      {"a fifo", [](auto& src, auto&) { ASSERT_EQ(mkfifo(links::Native(src + "\\tubo").c_str(), 0600), 0); },
       "No es un archivo ni una carpeta: \"tubo\"", "No es un archivo ni una carpeta: \"tubo\""},
      {"a socket", [](auto& src, auto&) { links::Socket(src + "\\Programa\\zocalo"); },
       "No es un archivo ni una carpeta: \"Programa\\zocalo\"",
       "No es un archivo ni una carpeta: \"Programa\\zocalo\""},
      {"a link to a fifo inside",
       [](auto& src, auto&) {
         ASSERT_EQ(mkfifo(links::Native(src + "\\tubo").c_str(), 0600), 0);
         // The relative target tubo resolves beside the link. With --follow-links the link stays
         // inside the folder, so it is refused for what it reaches, not for leaving.
         links::Symlink("tubo", src + "\\a-tubo");
       },
       "Enlace en la carpeta: \"a-tubo\"", "Enlace a algo que no es un archivo ni una carpeta: \"a-tubo\""},
      {"a loop", [](auto& src, auto&) { links::Symlink("..", src + "\\Programa\\arriba"); },
       "Enlace en la carpeta: \"Programa\\arriba\"", "Enlace que forma un bucle: \"Programa\\arriba\""},
      {"a broken link", [](auto& src, auto&) { links::Symlink("no-existe", src + "\\roto"); },
       "Enlace en la carpeta: \"roto\"", "Enlace roto o en bucle: \"roto\""},
      {"links inside",
       [](auto& src, auto&) {
         // Both targets are relative and use slashes: COPIA.EXE reaches a file, and Programa\Datos
         // climbs back to src\Datos, so both stay inside the folder.
         links::Symlink("Programa/RURAR.EXE", src + "\\COPIA.EXE");
         links::Symlink("../Datos", src + "\\Programa\\Datos");
       },
       "Enlace en la carpeta: \"COPIA.EXE\"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    MakeSource(dir / "src");
    ASSERT_TRUE(os::CreateDir(dir / "fuera"));
    WriteFile(dir / "fuera\\clave.pem", "clave privada");
    WriteStub(dir / "instalar.exe");
    c.Plant(dir / "src", dir / "fuera");
    const std::string package = dir / "RURAR-1005.EXE";
    // Each case builds twice into the same package path. A refused build must leave no package
    // behind, so the second run also starts without one.
    for (bool follow : {false, true}) {
      std::vector<std::string> args = {"--stub", dir / "instalar.exe", "--out", package};
      if (follow) args.push_back("--follow-links");
      args.push_back(dir / "src");
      const RunResult build = Invoke(RunBuild, args);
      const std::string& refusal = follow ? c.FollowedRefusal : c.Refusal;
      if (refusal.empty()) {
        ASSERT_EQ(build.Code, 0) << build.Err;
        continue;
      }
      EXPECT_EQ(build.Code, 1) << follow;
      // Only the start of stderr is matched, after the expected text has passed through Es and
      // Shown.
      EXPECT_EQ(build.Err.rfind(Shown(Es(refusal.c_str())), 0), 0u) << follow << ": " << build.Err;
      EXPECT_FALSE(os::FileExists(package)) << follow;
    }
    // Only a case that packs with --follow-links goes on to extraction.
    if (!c.FollowedRefusal.empty()) continue;
    // The links inside were packed as their targets, under their own names.
    const RunResult extracted = Invoke(RunExtract, {package, "-o", dir / "out"});
    ASSERT_EQ(extracted.Code, 0) << extracted.Err;
    EXPECT_EQ(ReadFile(dir / "out\\COPIA.EXE"), ReadFile(dir / "src\\Programa\\RURAR.EXE"));
    // Programa\Datos extracts as a real folder holding the files of Datos.
    EXPECT_EQ(ReadFile(dir / "out\\Programa\\Datos\\EMPRESAS.DAT"), ReadFile(dir / "src\\Datos\\EMPRESAS.DAT"));
    EXPECT_FALSE(os::EntryExists(dir / "out\\clave.pem"));
  }
}
#endif

}  // namespace
