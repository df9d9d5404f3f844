// Faults of the disk and of the package while an extraction runs: a disk that fills up, a
// destination that cannot be created, a segment that vanishes, a read error. Each reaches
// the application through OnError with a text the user understands (the system's own for
// system failures), and none is ever reported as success.
#include <gtest/gtest.h>

#include <algorithm>

#ifdef __linux__
#include <sys/mount.h>
#include <unistd.h>
#endif

#include "archive/trailer.h"
#include "os/path.h"
#include "os/system.h"
#include "os/text.h"
#include "tests/unit/archive/hostile_fixture.h"
#include "tests/unit/archive/open_descriptors.h"

namespace {

using namespace archive_test;

// What the extraction told the application.
struct Report {
  std::vector<std::string> Errors;     // OnError texts
  std::vector<std::string> Extracted;  // OnFileExtracted names
  int Finished = 0;
  bool Aborted = false;  // the silent abort after the handler's eaAbort
};

Report Extract(archive::TExtractor& x) {
  Report report;
  x.OnError = [&](archive::TObject*, const Exception& e, const archive::TFileEntry&, archive::TErrorAction& action) {
    report.Errors.push_back(e.Message);
    action = archive::eaAbort;
  };
  x.OnFileExtracted = [&](archive::TObject*, const archive::TFileEntry& e, const std::string&) {
    report.Extracted.push_back(e.Name);
  };
  x.OnFinishOperation = [&](archive::TObject*) { ++report.Finished; };
  try {
    x.ExtractAll();
  } catch (const EAbort&) {
    report.Aborted = true;
  }
  x.OnError = nullptr;
  x.OnFileExtracted = nullptr;
  x.OnFinishOperation = nullptr;
  return report;
}

// A small text, then 600 KB that do not compress, then another small text.
class Faults : public ::testing::Test {
 protected:
  void SetUp() override {
    package_ = dir_ / "PAQ.EXE";
    archive::ArchiveOptions options;
    options.Stub = Bytes("MZ");
    WriteFilesPackage(package_, Files(), options);
    x_.SetFileName(package_);
    x_.SetStartOffset(archive::ReadArchiveOffset(package_));
    x_.SetRestoreAction(archive::raOverwrite);
  }
  static FileContents Files() {
    return {{"datos\\primero.txt", Bytes("primero")},
            {"datos\\grande.bin", NoiseContent(600 * 1024, 3)},
            {"datos\\ultimo.txt", Bytes("ultimo")}};
  }
  // The failure ended the extraction the way the installer expects: one message, a silent
  // abort, OnFinishOperation, the result of a failed operation, the archive still open.
  void ExpectFailed(const Report& report, const std::string& text) {
    EXPECT_EQ(report.Errors, std::vector<std::string>{text});
    EXPECT_TRUE(report.Aborted);
    EXPECT_EQ(report.Finished, 1);
    EXPECT_EQ(x_.OperationResult(), -1);
    EXPECT_FALSE(x_.IsBusy());
    EXPECT_TRUE(x_.IsOpen());
  }

  TempDir dir_;
  std::string package_;
  archive::TExtractor x_;
};

#ifdef __linux__
// The system's form of a test path (these are plain ASCII).
std::string Native(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// A 256 KB tmpfs mounted for the test (root only), detached afterwards.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& folder) : folder_(folder) {
    os::CreateDir(folder_);
    mounted_ = geteuid() == 0 && mount("tmpfs", Native(folder_).c_str(), "tmpfs", 0, "size=256k") == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(Native(folder_).c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }

 private:
  std::string folder_;
  bool mounted_ = false;
};
#endif

// A disk without room for the package: refused before anything is written, or, when the
// application goes on past that refusal, failed in the middle of the file that fills it.
// Either way the folder is what it was.
TEST_F(Faults, DiskFull) {
#ifdef __linux__
  SmallDisk disk(dir_ / "disco");
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a 256 KB tmpfs needs root and mount rights; not available here";
  const std::string dest = dir_ / "disco\\dest";
  x_.SetExtractPath(dest);
  const std::string target = dest + "\\datos\\grande.bin";
  ASSERT_TRUE(os::CreateDir(dest));
  ASSERT_TRUE(os::CreateDir(dest + "\\datos"));
  WriteFile(target, "anterior");
  const std::set<std::string> before = ListTree(dest);
  x_.Open();
  const Report refused = Extract(x_);
  ASSERT_EQ(refused.Errors.size(), 1u);
  EXPECT_EQ(refused.Errors[0].rfind(
                "No hay espacio suficiente en el disco de " + dest + ": hacen falta 0,6 MB y quedan 0,", 0),
            0u)
      << refused.Errors[0];
  EXPECT_TRUE(refused.Aborted);
  EXPECT_TRUE(refused.Extracted.empty());
  EXPECT_EQ(ListTree(dest), before);

  // Past the refusal, the disk fills in the middle of the large file: the message names
  // the file, not its temporary name, and the first file, staged, never reaches its place.
  std::vector<std::string> errors;
  x_.OnError = [&](archive::TObject*, const Exception& e, const archive::TFileEntry&, archive::TErrorAction& action) {
    errors.push_back(e.Message);
    action = dynamic_cast<const archive::EArchiverNoSpace*>(&e) ? archive::eaContinue : archive::eaAbort;
  };
  EXPECT_THROW(x_.ExtractAll(), EAbort);
  x_.OnError = nullptr;
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[1], os::SysErrorMessage(os::kErrorDiskFull) + " (" + target + ")");
  EXPECT_EQ(x_.OperationResult(), -1);
  EXPECT_EQ(ReadFile(target), "anterior");
  EXPECT_EQ(ListTree(dest), before);

  // Room elsewhere: the same extractor finishes the job.
  x_.SetExtractPath(dir_ / "dest");
  const Report again = Extract(x_);
  EXPECT_TRUE(again.Errors.empty());
  EXPECT_EQ(x_.OperationResult(), 1);
  for (const auto& [name, content] : Files())
    EXPECT_EQ(ReadFile(dir_ / ("dest\\" + name)), std::string(content.begin(), content.end())) << name;
#else
  GTEST_SKIP() << "under Wine the full drive is the test win_archive_disk_full";
#endif
}

TEST_F(Faults, DestinationThatCannotBeCreated) {
  const std::string dest = dir_ / "dest";
  struct Case {
    const char* what;
    std::string file;    // made a file
    std::string folder;  // made a folder
    std::string text;
  };
  archive::TExtractor messages;
  const std::string cannotCreateDir = messages.Messages().CannotCreateDir;
  const Case cases[] = {
      {"a file where a folder must go", dest + "\\datos", "", cannotCreateDir + " " + dest + "\\datos\\"},
      {"the extraction folder is a file", dest, "", cannotCreateDir + " " + dest + "\\datos\\"},
      {"a folder where the file must go", "", dest + "\\datos\\primero.txt",
       archive::FormatText(messages.Messages().CannotCreateFile, {dest + "\\datos\\primero.txt"})},
  };
  x_.SetExtractPath(dest);
  x_.Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::RemoveTree(dest);
    os::DeleteFile(dest);
    if (!c.file.empty()) {
      if (c.file != dest) {
        ASSERT_TRUE(os::CreateDir(dest));
      }
      WriteFile(c.file, "estorbo");
    } else {
      ASSERT_TRUE(os::CreateDir(dest));
      ASSERT_TRUE(os::CreateDir(dest + "\\datos"));
      ASSERT_TRUE(os::CreateDir(c.folder));
    }
    const Report report = Extract(x_);
    ExpectFailed(report, c.text);
    EXPECT_TRUE(report.Extracted.empty());
    if (!c.file.empty()) {
      EXPECT_EQ(ReadFile(c.file), "estorbo");
    }
  }
}

TEST_F(Faults, ReadErrorOfATruncatedPackage) {
  // Cut inside the large file's data: refused when opened, before anything is written.
  const std::string bytes = ReadFile(package_);
  WriteFile(package_, bytes.substr(0, bytes.size() / 2));
  x_.SetStartOffset(2);  // the trailer went with the cut
  x_.SetExtractPath(dir_ / "dest");
  EXPECT_EQ(FailureText([&] { x_.Open(); }), os::SysErrorMessage(os::kErrorHandleEof) + " (" + package_ + ")");
  EXPECT_FALSE(os::DirectoryExists(dir_ / "dest"));
}

TEST_F(Faults, ReadErrorWhileExtracting) {
  x_.SetExtractPath(dir_ / "dest");
  x_.Open();
  // Cut the package while it is open, inside the large file's data.
  const off_t half = static_cast<off_t>(ReadFile(package_).size() / 2);
  os::File writer;
  const bool opened = writer.Open(package_, os::Access::Write, os::Share::ReadWrite, os::Disposition::OpenExisting);
#ifdef _WIN32
  // Windows cannot cut it: the extractor holds its package with writes by others denied.
  (void)half;
  EXPECT_FALSE(opened);
  EXPECT_EQ(os::LastError(), os::kErrorSharingViolation);
#else
  ASSERT_TRUE(opened);  // POSIX locks nothing
  writer.Close();
  ASSERT_EQ(truncate(Native(package_).c_str(), half), 0);
  const Report report = Extract(x_);
  ExpectFailed(report, os::SysErrorMessage(os::kErrorHandleEof) + " (" + package_ + ")");
  EXPECT_EQ(report.Extracted, std::vector<std::string>{"datos\\primero.txt"});
#endif
}

// A failure in the middle of a file never leaves it half-written: the file that was there
// before stays byte for byte, with its attributes (the Windows read-only attribute, which
// root cannot override on POSIX either), and no temporary name is left in the folder.
TEST(EarlierFiles, StayAsTheyWereAfterAFailure) {
  archive::TExtractor messages;
  const std::string badCRC = messages.Messages().BadCRC, badKey = messages.Messages().BadKey;
  struct Case {
    std::string what;
    bool damaged;       // a byte in the middle of the file's data changed
    std::string key;    // the package's key; the answer to the prompt is another one
    int cancelAtStep;   // RequestAbort in this progress step (-1: none)
    bool readOnly;      // the earlier file carries the read-only attribute
    bool inUse;         // the earlier file is held open without sharing (Windows only)
    std::string error;  // OnError's text ("%f": cannot create the file); empty: a cancel
  };
  std::vector<Case> cases = {
      {"damaged block", true, "", -1, false, false, badCRC},
      {"damaged block over a read-only file", true, "", -1, true, false, badCRC},
      {"wrong key", false, "clave de prueba", -1, false, false, badKey},
      {"cancel in the middle of the file", false, "", 3, false, false, ""},
      {"cancel over a read-only file", false, "", 3, true, false, ""},
  };
#ifdef _WIN32
  cases.push_back({"file in use", false, "", -1, false, true, "%f"});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string package = dir / "PAQ.EXE";
    archive::ArchiveOptions options;
    options.BlockSize = 65536;
    options.Key = c.key;
    WriteFilesPackage(package, {{"datos\\grande.bin", NoiseContent(300 * 1024, 9)}}, options);
    if (c.damaged) {
      std::string bytes = ReadFile(package);
      bytes[bytes.size() / 2] = static_cast<char>(~bytes[bytes.size() / 2]);
      WriteFile(package, bytes);
    }
    const std::string dest = dir / "dest", target = dest + "\\datos\\grande.bin";
    ASSERT_TRUE(os::CreateDir(dest));
    ASSERT_TRUE(os::CreateDir(dest + "\\datos"));
    WriteFile(target, "anterior");
    if (c.readOnly) {
      ASSERT_TRUE(os::SetAttributes(target, os::faReadOnly));
    }
    const uint32_t attributes = os::GetAttributes(target);
    os::File holder;
    if (c.inUse) {
      ASSERT_TRUE(holder.Open(target, os::Access::Read, os::Share::None, os::Disposition::OpenExisting));
    }
    archive::TExtractor x;
    x.SetFileName(package);
    x.SetExtractPath(dest);
    x.SetRestoreAction(archive::raOverwrite);
    x.OnRequestCryptKey = [](archive::TObject*, std::string& key) { key = "otra clave distinta"; };
    int steps = 0;
    x.OnFileProgress = [&](archive::TObject*, int) {
      if (steps++ == c.cancelAtStep) x.RequestAbort();
    };
    x.Open();
    const Report report = Extract(x);
    holder.Close();
    EXPECT_TRUE(report.Aborted);
    EXPECT_EQ(x.OperationResult(), c.error.empty() ? -2 : -1);
    const std::string error =
        c.error == "%f" ? archive::FormatText(messages.Messages().CannotCreateFile, {target}) : c.error;
    EXPECT_EQ(report.Errors, error.empty() ? std::vector<std::string>() : std::vector<std::string>{error});
    EXPECT_EQ(ReadFile(target), "anterior");
    EXPECT_EQ(os::GetAttributes(target), attributes);
    EXPECT_EQ(ListTree(dest), (std::set<std::string>{"datos\\", "datos\\grande.bin"}));
    os::SetAttributes(target, 0);
  }
}

// The last two of three segments; the third is removed while the second is read.
TEST(SegmentFaults, SegmentVanishesBetweenTwoReads) {
  TempDir dir;
  const std::string first = dir / "DATOS.EXE";
  archive::ArchiveOptions options;
  options.BlockSize = 4096;
  options.SegmentSize = 9000;
  WriteFilesPackage(first, {{"a.txt", Bytes("primero")}, {"grande.bin", NoiseContent(20000, 11)}}, options);
  ASSERT_TRUE(os::FileExists(dir / "DATOS.002"));  // three segments
  archive::TExtractor x;
  x.SetFileName(first);
  x.SetStartOffset(archive::ReadArchiveOffset(first));
  x.SetExtractPath(dir / "dest");
  x.SetRestoreAction(archive::raOverwrite);
  x.Open();
  x.OnSegmentChanged = [&](archive::TObject*) {
    if (x.Header().SegmentNumber == 2) {
      EXPECT_TRUE(os::DeleteFile(dir / "DATOS.002"));
    }
  };
  archive::TExtractor messages;
  const std::string wrongSegment =
      archive::FormatText(messages.Messages().WrongSegment, {int64_t{3}, std::string("DATOS")});
  const Report report = Extract(x);
  EXPECT_EQ(report.Errors, std::vector<std::string>{wrongSegment});
  EXPECT_TRUE(report.Aborted);
  EXPECT_EQ(x.OperationResult(), -1);
  EXPECT_EQ(report.Extracted, std::vector<std::string>{"a.txt"});
  EXPECT_FALSE(os::EntryExists(dir / "dest\\a.txt")) << "staged, never put in place";
  // With the engine's dialogs the user is asked for the file; cancelling stops quietly.
  ScriptedDialogs dialogs;
  x.SetDialogs(&dialogs);
  x.OnSegmentChanged = nullptr;
  EXPECT_THROW(x.ExtractAll(), EAbort);
  EXPECT_EQ(dialogs.Prompts, std::vector<std::string>{"Introduzca Directorio del archivo."});
  EXPECT_EQ(x.OperationResult(), -1);
}

#ifdef __linux__
// No file stays open after a failed operation (LeakSanitizer covers memory in the
// sanitizer build; Windows handles are counted by the Windows tests).
TEST_F(Faults, NoDescriptorOutlivesAFailure) {
  x_.SetExtractPath(dir_ / "dest");
  WriteFile(dir_ / "dest", "estorbo");  // every file fails its folder
  const size_t before = OpenDescriptors();
  for (int i = 0; i < 20; ++i) {
    x_.Open();
    Extract(x_);
    x_.Close();
  }
  PatchFile(package_, archive::ReadArchiveOffset(package_) + archive::kSignatureAt, Int32Bytes(0));
  for (int i = 0; i < 20; ++i) EXPECT_NE(FailureText([&] { x_.Open(); }), "");
  EXPECT_EQ(OpenDescriptors(), before);
}
#endif

}  // namespace
