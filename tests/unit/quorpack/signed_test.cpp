// Packages signed with osslsigncode, with a throwaway certificate made by openssl for the
// test: info and test say "signed" for the package as it was signed, and once its
// certificate table is tampered with where the signature does not reach, list, test,
// extract and the extractor refuse it as a file that holds no archive. Natively only (the
// signing tools are Linux programs); skipped when they are not installed.
#include <algorithm>
#include <cstdlib>

#include "archive/messages.h"
#include "archive/trailer.h"
#include "os/fs.h"
#include "tests/unit/archive/signed_image.h"
#include "tests/unit/quorpack/quorpack_fixture.h"

namespace {

using namespace quorpack_test;

// A POSIX shell's command line: every test skips in SetUp on Windows, before any runs.
std::string Native(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Runs Command in Folder, its output discarded; true when it succeeded.
bool RunIn(const std::string& folder, const std::string& command) {
  return std::system(("cd '" + Native(folder) + "' && { " + command + "; } >/dev/null 2>&1").c_str()) == 0;
}

class SignedPackage : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "signing runs natively";
#else
    if (!RunIn(dir_.Path(), "command -v osslsigncode && command -v openssl"))
      GTEST_SKIP() << "osslsigncode and openssl are not installed (scripts/setup installs them)";
    ASSERT_TRUE(RunIn(dir_.Path(),
                      "openssl req -x509 -newkey rsa:2048 -nodes -keyout clave.pem -out cert.pem -days 2 "
                      "-subj /CN=Prueba"));
    archive::ArchiveOptions options;
    const std::string headers = signed_image::ProgramHeaders();
    options.Stub.assign(headers.begin(), headers.end());
    options.PackagingBlock.assign(3, 0x11);  // the trailer off the 8-byte grid: signing pads
    WritePackage(dir_ / "SINFIRMA.EXE", {{"LEEME.TXT", "Hola"}, {"datos\\cifras.txt", std::string(3000, '7')}},
                 options);
    ASSERT_TRUE(RunIn(dir_.Path(),
                      "osslsigncode sign -certs cert.pem -key clave.pem -h sha256 -n Prueba "
                      "-in SINFIRMA.EXE -out FIRMADO.EXE"));
    signed_ = ReadFile(dir_ / "FIRMADO.EXE");
    const int64_t otherStart = WritePackage(dir_ / "OTRO.EXE", {{"LEEME.TXT", "Otro paquete"}});
    const std::string other = ReadFile(dir_ / "OTRO.EXE");
    otherArchive_ = other.substr(otherStart, other.size() - 8 - otherStart);
#endif
  }

  bool Verifies(const std::string& name) {
    return RunIn(dir_.Path(), "osslsigncode verify -CAfile cert.pem -in " + name);
  }

  TempDir dir_;
  std::string signed_, otherArchive_;
};

TEST_F(SignedPackage, AsSignedItIsSignedAndExtracts) {
  const std::string path = dir_ / "FIRMADO.EXE";
  ASSERT_TRUE(Verifies("FIRMADO.EXE"));
  const std::string table = "(tabla de certificados en " + std::to_string(signed_image::TableOffset(signed_)) + ", " +
                            std::to_string(signed_image::TableSize(signed_)) + " bytes)";
  RunResult test = Invoke(RunTest, {path});
  EXPECT_EQ(test.Code, 0) << test.Err;
  EXPECT_NE(test.Out.find(Line(Es("Firmado: sí ") + table)), std::string::npos) << test.Out;
  RunResult info = Invoke(RunInfo, {path});
  EXPECT_NE(info.Out.find(os::Utf8FromCp1252(Es("sí ")) + table), std::string::npos) << info.Out;
  RunResult extract = Invoke(RunExtract, {path, "-o", dir_ / "fuera"});
  EXPECT_EQ(extract.Code, 0) << extract.Err;
  EXPECT_EQ(ReadFile(dir_ / "fuera\\datos\\cifras.txt"), std::string(3000, '7'));
}

TEST_F(SignedPackage, TamperedTableIsNoPackage) {
  for (signed_image::Tamper kind : signed_image::kTampers) {
    SCOPED_TRACE(signed_image::TamperName(kind));
    const std::string path = dir_ / "ALTERADO.EXE";
    WriteFile(path, signed_image::Tampered(signed_, kind, otherArchive_));
    const std::string refusal = archive::FormatText(archive::TMessages().BadSignature, {path});
    for (CommandRunner command : {RunList, RunTest, RunInfo}) {
      RunResult run = Invoke(command, {path});
      EXPECT_EQ(run.Code, 1);
      EXPECT_EQ(run.Err, Line(ShownPath(refusal)));
      EXPECT_EQ(run.Out, "");
    }
    RunResult extract = Invoke(RunExtract, {path, "-o", dir_ / "fuera"});
    EXPECT_EQ(extract.Code, 1);
    EXPECT_EQ(extract.Err, Line(ShownPath(refusal)));
    archive::TExtractor x;
    x.SetFileName(path);
    x.SetStartOffset(archive::ReadArchiveOffset(path));
    EXPECT_EQ(FailureText([&] { x.Open(); }), refusal);
  }
  EXPECT_EQ(Listing(dir_ / "fuera"), std::vector<std::string>());
}

// A split package signed in its first file: test checks every later segment against
// the seal of the one before and says so; a later segment of another package with the
// same ArchiveId is refused, by test and by extract before any of its files is written.
TEST_F(SignedPackage, SplitPackageIsCoveredThroughItsSeals) {
  archive::ArchiveOptions options;
  const std::string headers = signed_image::ProgramHeaders();
  options.Stub.assign(headers.begin(), headers.end());
  options.ArchiveId = 4242;
  options.BlockSize = 4096;
  options.SegmentSize = 6000;
  const FileContents files = {
      {"a.txt", NoiseContent(300, 1)}, {"b.bin", NoiseContent(9000, 2)}, {"c.bin", NoiseContent(7000, 3)}};
  const std::vector<std::string> segments = WriteFiles(dir_ / "PARTIDO.EXE", files, options).Files;
  ASSERT_EQ(segments.size(), 4u);
  ASSERT_TRUE(RunIn(dir_.Path(),
                    "osslsigncode sign -certs cert.pem -key clave.pem -h sha256 -in PARTIDO.EXE -out PARTIDOF.EXE && "
                    "mv PARTIDOF.EXE PARTIDO.EXE"));
  const std::string path = dir_ / "PARTIDO.EXE";
  RunResult test = Invoke(RunTest, {path});
  EXPECT_EQ(test.Code, 0) << test.Err;
  EXPECT_NE(test.Out.find(os::Utf8FromCp1252(Es(
                ", y los segmentos 2 a 4, comprobados con el resumen SHA-256 que el anterior guarda de cada uno\n"))),
            std::string::npos)
      << test.Out;
  RunResult info = Invoke(RunInfo, {path});
  EXPECT_NE(info.Out.find(os::Utf8FromCp1252(Es("los segmentos siguientes quedan ligados por su resumen SHA-256"))),
            std::string::npos)
      << info.Out;

  const FileContents otherFiles = {
      {"a.txt", NoiseContent(300, 11)}, {"b.bin", NoiseContent(9000, 12)}, {"c.bin", NoiseContent(7000, 13)}};
  const std::vector<std::string> other = WriteFiles(dir_ / "OTRO.EXE", otherFiles, options).Files;
  WriteFile(segments[1], ReadFile(other[1]));
  const std::string refusal =
      archive::FormatText(archive::TExtrMessages().WrongSegment, {int64_t{2}, std::string("PARTIDO")});
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"test", path}, std::vector<std::string>{"extract", path, "-o", dir_ / "fuera"}}) {
    RunResult run = Invoke(args[0] == "test" ? RunTest : RunExtract, {args.begin() + 1, args.end()});
    EXPECT_EQ(run.Code, 1);
    EXPECT_NE(run.Err.find(os::Utf8FromCp1252(refusal)), std::string::npos) << run.Err;
  }
  // What was written before the refusal is the package's own, nothing of the other's.
  for (const auto& [name, content] : files) {
    const std::string written = dir_ / ("fuera\\" + name);
    if (os::FileExists(written)) {
      EXPECT_EQ(ReadFile(written), std::string(content.begin(), content.end())) << name;
    }
  }
}

}  // namespace
