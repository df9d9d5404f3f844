// os::Folder: the error codes its interface states, and names never followed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "os/file.h"
#include "os/folder.h"
#include "os/fs.h"
#include "os/path.h"
#include "os/system.h"
#include "tests/unit/os/temp_dir.h"

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// The test folder held: its root, then every level of its path (links followed).
os::Folder Hold(const std::string& path) {
  // The path is made absolute and the drive's root is opened first. Each name between backslashes
  // is then entered in turn, with empty ones skipped. With a two-character drive part, start is 3,
  // just past the root's backslash.
  const std::string full = os::ExpandFileName(path);
  const std::string drive = os::ExtractFileDrive(full);
  os::Folder folder;
  EXPECT_TRUE(folder.OpenRoot(drive + "\\"));
  size_t start = drive.size() + 1;
  while (start < full.size()) {
    size_t end = full.find('\\', start);
    if (end == std::string::npos) end = full.size();
    if (end > start) {
      EXPECT_TRUE(folder.Enter(full.substr(start, end - start), os::Links::Follow));
    }
    start = end + 1;
  }
  return folder;
}

TEST(Folder, WalksCreatesAndRefusesWithItsCodes) {
  TempDir dir;
  os::Folder folder = Hold(dir.Path());
  ASSERT_TRUE(folder.IsOpen());
  // Path is the held folder's full name with a trailing backslash.
  EXPECT_TRUE(os::SameName(folder.Path(), os::AddBackslash(os::ExpandFileName(dir.Path()))));
  WriteFile(dir / "file.txt", "antes");

  // Levels: created when missing, a file is no folder, a name is one level.
  os::Folder sub = Hold(dir.Path());
  // Entering a name that does not exist creates it as a folder; sub moves into it while folder
  // stays at dir.
  EXPECT_TRUE(sub.Enter("nueva", os::Links::Refuse));
  EXPECT_TRUE(os::DirectoryExists(dir / "nueva"));
  struct Refusal {
    std::string name;
    uint32_t code;
  };
  // Only a single plain name is one level. Dot names, either separator and the empty name are
  // invalid names, and a file gives kErrorDirectory.
  const Refusal refusals[] = {{"file.txt", os::kErrorDirectory}, {"..", os::kErrorInvalidName},
                              {".", os::kErrorInvalidName},      {"a\\b", os::kErrorInvalidName},
                              {"a/b", os::kErrorInvalidName},    {"", os::kErrorInvalidName}};
  for (const Refusal& r : refusals) {
    EXPECT_FALSE(folder.Enter(r.name, os::Links::Refuse)) << r.name;
    EXPECT_EQ(os::LastError(), r.code) << r.name;
  }
  EXPECT_TRUE(os::SameName(folder.Path(), os::AddBackslash(os::ExpandFileName(dir.Path()))))
      << "a refused level leaves the folder where it was";

  // Names: kinds, a new file, a replace, a delete.
  EXPECT_EQ(folder.Kind("file.txt"), os::EntryKind::File);
  EXPECT_EQ(folder.Kind("nueva"), os::EntryKind::Folder);
  EXPECT_EQ(folder.Kind("falta"), os::EntryKind::None);
  // A dot name is reported as Other, not as the folder it names.
  EXPECT_EQ(folder.Kind(".."), os::EntryKind::Other);
  os::File file;
  // A name in use is refused with file exists; a new name is created and opened for writing.
  EXPECT_FALSE(folder.CreateNew("file.txt", file, dir / "file.txt"));
  EXPECT_EQ(os::LastError(), os::kErrorFileExists);
  ASSERT_TRUE(folder.CreateNew("nuevo.tmp", file, dir / "file.txt"));
  file.Write("despues", 7);
  // An attribute set through the open handle remains after Close.
  file.SetAttributes(os::faReadOnly);
  file.Close();
  EXPECT_NE(os::GetAttributes(dir / "nuevo.tmp") & os::faReadOnly, 0u);

  // A read-only target and a folder are not replaced; a file is, atomically.
  ASSERT_TRUE(folder.SetAttributes("file.txt", os::faReadOnly));
  EXPECT_FALSE(folder.Replace("nuevo.tmp", "file.txt"));
  EXPECT_EQ(os::LastError(), os::kErrorAccessDenied);
  EXPECT_FALSE(folder.Replace("nuevo.tmp", "nueva"));
  ASSERT_TRUE(folder.SetAttributes("file.txt", os::faArchive));
  // After Replace the target holds the new content and the source name is gone. The read-only
  // attribute came with the new file, so the next Delete is refused.
  EXPECT_TRUE(folder.Replace("nuevo.tmp", "file.txt"));
  EXPECT_EQ(ReadFile(dir / "file.txt"), "despues");
  EXPECT_EQ(folder.Kind("nuevo.tmp"), os::EntryKind::None);
  EXPECT_FALSE(folder.Delete("file.txt")) << "read-only, from the replaced file";
  EXPECT_EQ(os::LastError(), os::kErrorAccessDenied);
  // faNormal clears read-only, so the delete now succeeds.
  ASSERT_TRUE(folder.SetAttributes("file.txt", os::faNormal));
  EXPECT_TRUE(folder.Delete("file.txt"));
  EXPECT_FALSE(os::EntryExists(dir / "file.txt"));

  // Last-write times of a folder and of a file by name; a missing name fails.
  const int64_t when = 130000000000000000;  // 2012-12-14
  // Both a folder and a file can be stamped by name; nuevo.txt is written first so that it exists.
  for (const char* name : {"nueva", "nuevo.txt"}) {
    if (std::string(name) == "nuevo.txt") WriteFile(dir / name, "x");
    EXPECT_TRUE(folder.SetLastWriteTime(name, when)) << name;
    int64_t read = 0;
    ASSERT_TRUE(os::GetLastWriteTime(dir / name, read)) << name;
    EXPECT_EQ(read, when) << name;
  }
  EXPECT_FALSE(folder.SetLastWriteTime("falta", when));
  EXPECT_EQ(os::LastError(), os::kErrorFileNotFound);
}

// The extractor's last step: the new file, still open, renamed over its target.
// Read-only here is the Windows attribute (the tests run as root, whom modes never stop).
TEST(Folder, CloseAndReplaceRenamesTheOpenFileOrLeavesItWhereItWas) {
  struct Case {
    const char* what;
    const char* target;
    bool ok;
    uint32_t code;
  };
  // On success, the new content and its attributes end up under the target name. On failure,
  // nuevo.tmp keeps them and the target is untouched. The folder case has no fixed last error, so
  // its code is 0 and is not checked.
  const Case cases[] = {{"a free name", "libre.txt", true, 0},
                        {"a file", "fichero.txt", true, 0},
                        {"a read-only file", "solo.txt", false, os::kErrorAccessDenied},
                        {"a folder", "carpeta", false, 0}};
  for (const Case& c : cases) {
    // Each pass gets a fresh folder, because a successful case uses up nuevo.tmp and replaces the
    // target.
    TempDir dir;
    WriteFile(dir / "fichero.txt", "antes");
    WriteFile(dir / "solo.txt", "antes");
    ASSERT_TRUE(os::SetAttributes(dir / "solo.txt", os::faReadOnly));
    ASSERT_TRUE(os::CreateDir(dir / "carpeta"));
    os::Folder folder = Hold(dir.Path());
    os::File file;
    ASSERT_TRUE(folder.CreateNew("nuevo.tmp", file, dir / c.target));
    file.Write("despues", 7);
    // The time and the read-only attribute are set while the file is still open, so the check
    // below shows they survive the rename.
    file.SetLastWriteTimeAndAttributes(130000000000000000, os::faReadOnly);

    EXPECT_EQ(folder.CloseAndReplace(file, "nuevo.tmp", c.target), c.ok) << c.what;
    if (c.code != 0) {
      EXPECT_EQ(os::LastError(), c.code) << c.what;
    }
    // The file is closed whether the rename succeeded or not.
    EXPECT_FALSE(file.IsOpen()) << c.what;
    const std::string kept = c.ok ? c.target : "nuevo.tmp";
    EXPECT_EQ(ReadFile(dir / kept), "despues") << c.what;
    EXPECT_NE(os::GetAttributes(dir / kept) & os::faReadOnly, 0u) << c.what << ": the attributes set while open";
    EXPECT_EQ(os::EntryExists(dir / "nuevo.tmp"), !c.ok) << c.what;
    if (!c.ok && std::string(c.target) != "carpeta") {
      EXPECT_EQ(ReadFile(dir / c.target), "antes") << c.what;
    }
    EXPECT_TRUE(os::DirectoryExists(dir / "carpeta")) << c.what << ": a folder is never replaced";
    // Read-only is cleared from every name the pass may leave before dir is destroyed.
    for (const char* name : {"nuevo.tmp", "solo.txt", c.target}) os::SetAttributes(dir / name, os::faNormal);
  }
}

TEST(Folder, LinksAreRefusedOrFollowedAsAsked) {
#ifdef _WIN32
  GTEST_SKIP() << "Wine cannot make links; win_archive_planted_links plants them from outside";
#else
  TempDir dir;
  ASSERT_TRUE(os::CreateDir(dir / "real"));
  WriteFile(dir / "real\\a.txt", "real");
  std::string native = dir.Path();
  for (char& c : native)
    if (c == '\\') c = '/';
  // carpeta links to the folder and enlace to the file; doble is a hard link to a.txt and tubo is
  // a FIFO.
  ASSERT_EQ(std::system(("cd '" + native +
                         "' && ln -s real carpeta && ln -s real/a.txt enlace && ln real/a.txt doble && mkfifo tubo")
                            .c_str()),
            0);
  os::Folder folder = Hold(dir.Path());
  // Neither kind of link, nor a FIFO, is reported as a file or a folder.
  EXPECT_EQ(folder.Kind("enlace"), os::EntryKind::Other);
  EXPECT_EQ(folder.Kind("carpeta"), os::EntryKind::Other);
  EXPECT_EQ(folder.Kind("tubo"), os::EntryKind::Other);
  os::File file;
  EXPECT_FALSE(folder.OpenRead("enlace", file));
  EXPECT_FALSE(folder.OpenRead("tubo", file)) << "and without waiting for a writer";
  // Attributes are never changed through a link, nor on a file whose other name shares them.
  EXPECT_FALSE(folder.SetAttributes("enlace", os::faReadOnly));
  EXPECT_EQ(os::LastError(), os::kErrorStoppedOnSymlink);
  EXPECT_FALSE(folder.SetAttributes("doble", os::faReadOnly));
  EXPECT_EQ(os::LastError(), os::kErrorTooManyLinks);
  // Setting the time through the folder link must fail and leave real's time untouched, which the
  // before and after values prove.
  int64_t before = 0, after = 0;
  ASSERT_TRUE(os::GetLastWriteTime(dir / "real", before));
  EXPECT_FALSE(folder.SetLastWriteTime("carpeta", 130000000000000000));
  EXPECT_FALSE(folder.SetLastWriteTime("tubo", 130000000000000000));
  ASSERT_TRUE(os::GetLastWriteTime(dir / "real", after));
  EXPECT_EQ(after, before) << "the link's folder keeps its time";
  EXPECT_EQ(os::GetAttributes(dir / "real\\a.txt") & os::faReadOnly, 0u);
  // CreateNew on a link name fails, so nothing is written to a.txt through it.
  EXPECT_FALSE(folder.CreateNew("enlace", file, dir / "enlace"));
  EXPECT_EQ(ReadFile(dir / "real\\a.txt"), "real");
  // The link refused under Refuse is entered under Follow, after which a.txt is seen as a plain
  // file.
  EXPECT_FALSE(folder.Enter("carpeta", os::Links::Refuse));
  EXPECT_EQ(os::LastError(), os::kErrorStoppedOnSymlink);
  ASSERT_TRUE(folder.Enter("carpeta", os::Links::Follow));
  EXPECT_EQ(folder.Kind("a.txt"), os::EntryKind::File);
  os::FileIdentity viaLink, direct;
  EXPECT_EQ(folder.Kind("a.txt", &viaLink), os::EntryKind::File);
  // GetFileIdentity on enlace reaches the file it points to, so both identities must be equal.
  ASSERT_TRUE(os::GetFileIdentity(dir / "enlace", direct));
  EXPECT_TRUE(viaLink == direct) << "the identity of a link's file is the file's";
  // The same shell removes the entries it made, leaving only real and a.txt.
  ASSERT_EQ(std::system(("cd '" + native + "' && rm carpeta enlace doble tubo").c_str()), 0);
#endif
}

}  // namespace
