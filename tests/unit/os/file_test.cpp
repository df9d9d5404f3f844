/*
 * Checks os::File on both platforms against Windows behaviour: opening with an access, a share
 * mode and a disposition, then reading, writing and seeking. It also checks the Windows error
 * codes that os::LastError reports when an open fails. Open reports failure by returning false,
 * while a failed read, write or seek on the file throws an exception carrying a code and a message
 * that names the path. The POSIX-only tests cover what Windows lacks here: symbolic links, FIFOs
 * and a full device. The Windows-only test checks share modes against the system's own rule.
 */
#include <gtest/gtest.h>

#include "os/datetime.h"
#include "os/file.h"
#include "os/fs.h"
#include "os/system.h"
#include "os/text.h"
#include "tests/unit/os/temp_dir.h"

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "os/win32/wide.h"
#endif

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <tuple>

// The name the system sees: UTF-8 with slashes.
static std::string NativeOf(const std::string& path) {
  std::string native = os::Utf8FromCp1252(path);
  for (char& c : native)
    if (c == '\\') c = '/';
  return native;
}
#endif

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(File, ReadsWritesAndSeeks) {
  TempDir dir;
  os::File file;
  ASSERT_TRUE(file.Open(dir / "data.bin", os::Access::ReadWrite, os::Share::None, os::Disposition::CreateNew));
  file.Write("hello world", 11);
  EXPECT_EQ(file.Size(), 11);
  EXPECT_EQ(file.Seek(6, os::Whence::Begin), 6);
  char word[5];
  file.ReadExact(word, 5);
  EXPECT_EQ(std::string(word, 5), "world");
  EXPECT_EQ(file.Position(), 11);
  // The position is at the end, so Read returns 0 instead of failing; only ReadExact treats a
  // short read as an error.
  EXPECT_EQ(file.Read(word, 5), 0u);
  // A negative offset from End counts back from the size: 11 - 5 = 6.
  EXPECT_EQ(file.Seek(-5, os::Whence::End), 6);
  EXPECT_EQ(file.Read(word, 5), 5u);

  file.Seek(8, os::Whence::Begin);
  try {
    // From position 8 only 3 of the 5 bytes remain, so ReadExact throws. The message is the system
    // text followed by the path in parentheses.
    file.ReadExact(word, 5);
    ADD_FAILURE() << "a short read must throw";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Code, os::kErrorHandleEof);
    EXPECT_EQ(e.Message, os::SysErrorMessage(os::kErrorHandleEof) + " (" + dir / "data.bin" + ")");
  }
  // Seeking before the start throws EOSError, not a stream error.
  EXPECT_THROW(file.Seek(-1, os::Whence::Begin), EOSError);
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  // On a closed file, Write and Read throw their stream errors instead of returning false.
  EXPECT_THROW(file.Write("x", 1), EWriteError);
  EXPECT_THROW(file.Read(word, 1), EReadError);
}

TEST(File, FailedOpensReportWindowsCodes) {
  TempDir dir;
  WriteFile(dir / "present.txt", "keep");
  ASSERT_TRUE(os::CreateDir(dir / "folder"));
  struct Case {
    std::string path;
    os::Access access;
    os::Disposition disposition;
    uint32_t code;
  };
  // A missing file and a missing folder on the way give different codes, also when creating.
  // Opening a folder as a file is access denied, and CreateNew on an existing name fails with file
  // exists.
  const Case cases[] = {
      {dir / "missing.txt", os::Access::Read, os::Disposition::OpenExisting, os::kErrorFileNotFound},
      {dir / "nofolder\\x.txt", os::Access::Read, os::Disposition::OpenExisting, os::kErrorPathNotFound},
      {dir / "nofolder\\x.txt", os::Access::Write, os::Disposition::CreateAlways, os::kErrorPathNotFound},
      {dir / "folder", os::Access::Read, os::Disposition::OpenExisting, os::kErrorAccessDenied},
      {dir / "present.txt", os::Access::Write, os::Disposition::CreateNew, os::kErrorFileExists},
  };
  for (const Case& c : cases) {
    os::File file;
    // Clearing the last error first keeps a stale code from satisfying the check below.
    os::SetLastError(0);
    EXPECT_FALSE(file.Open(c.path, c.access, os::Share::ReadWrite, c.disposition)) << c.path;
    EXPECT_EQ(os::LastError(), c.code) << c.path;
    EXPECT_FALSE(file.IsOpen());
  }
  // The refused CreateNew left the existing file's content in place.
  EXPECT_EQ(ReadFile(dir / "present.txt"), "keep");
}

TEST(File, DispositionsKeepTruncateOrCreate) {
  TempDir dir;
  WriteFile(dir / "a.txt", "0123456789");
  os::File file;
  // OpenAlways keeps the content and starts at position 0, so writing two bytes overwrites the
  // first two.
  ASSERT_TRUE(file.Open(dir / "a.txt", os::Access::ReadWrite, os::Share::None, os::Disposition::OpenAlways));
  EXPECT_EQ(file.Size(), 10);
  file.Write("ab", 2);
  file.Close();
  EXPECT_EQ(ReadFile(dir / "a.txt"), "ab23456789");

  // CreateAlways truncates an existing file to zero, and OpenAlways creates a missing one.
  ASSERT_TRUE(file.Open(dir / "a.txt", os::Access::Write, os::Share::None, os::Disposition::CreateAlways));
  EXPECT_EQ(file.Size(), 0);
  file.Close();
  ASSERT_TRUE(file.Open(dir / "new.txt", os::Access::Write, os::Share::None, os::Disposition::OpenAlways));
  file.Close();
  EXPECT_TRUE(os::FileExists(dir / "new.txt"));
}

// The Windows read-only attribute, not permissions: tests may run as root.
TEST(File, ReadOnlyAttributeRefusesWritingAndDeleting) {
  TempDir dir;
  const std::string path = dir / "ro.txt";
  WriteFile(path, "original");
  ASSERT_TRUE(os::SetAttributes(path, os::faReadOnly | os::faArchive));
  EXPECT_TRUE(os::GetAttributes(path) & os::faReadOnly);

  os::File file;
  // Both keeping and truncating a read-only file for writing are refused with access denied.
  for (os::Disposition d : {os::Disposition::OpenExisting, os::Disposition::CreateAlways}) {
    EXPECT_FALSE(file.Open(path, os::Access::Write, os::Share::None, d));
    EXPECT_EQ(os::LastError(), os::kErrorAccessDenied);
    file.Close();
  }
  EXPECT_FALSE(os::DeleteFile(path));
  EXPECT_EQ(os::LastError(), os::kErrorAccessDenied);
  EXPECT_EQ(ReadFile(path), "original");

  // With only the archive attribute left, truncating and deleting succeed.
  ASSERT_TRUE(os::SetAttributes(path, os::faArchive));
  EXPECT_FALSE(os::GetAttributes(path) & os::faReadOnly);
  ASSERT_TRUE(file.Open(path, os::Access::Write, os::Share::None, os::Disposition::CreateAlways));
  file.Close();
  EXPECT_TRUE(os::DeleteFile(path));
}

TEST(File, LastWriteTimeRoundTripsInLocalTime) {
  TempDir dir;
  const std::string path = dir / "dated.txt";
  const int32_t packed = 0x423553C7;  // 2013-01-21 10:30:14 local
  int64_t utc = 0;
  // The packed value is local time, so the UTC file time depends on the zone the tests run in.
  // FileAge must still give back the same packed value.
  ASSERT_TRUE(os::FileDateToFileTimeUtc(packed, utc));
  os::File file;
  ASSERT_TRUE(file.Open(path, os::Access::Write, os::Share::None, os::Disposition::CreateNew));
  file.Write("x", 1);
  file.SetLastWriteTime(utc);
  file.Close();  // closing a written file must not touch the time again

  int64_t read = 0;
  ASSERT_TRUE(os::GetLastWriteTime(path, read));
  EXPECT_EQ(read, utc);
  EXPECT_EQ(os::FileAge(path), packed);
  // A missing file gives kNoFileDate, not an exception.
  EXPECT_EQ(os::FileAge(dir / "missing"), os::kNoFileDate);
}

TEST(File, NamesAreCodePage1252) {
  TempDir dir;
  const std::string name = Es("Configuración €.ini");
  WriteFile(dir / name, "x");
  os::Finder finder(dir / "*.ini");
  os::FindData found;
  // The mask matches only the one .ini file, and its name must come back in code page 1252 exactly
  // as written.
  ASSERT_TRUE(finder.Next(found));
  EXPECT_EQ(found.Name, name);
#ifndef _WIN32
  // On POSIX the name on disk is UTF-8.
  const std::string native = NativeOf(dir.Path());
  EXPECT_EQ(access((native + "/Configuración €.ini").c_str(), F_OK), 0);
#endif
}

#ifndef _WIN32
TEST(File, CreateNewNeverFollowsALink) {
  TempDir dir;
  const std::string native = NativeOf(dir.Path());
  // link points at a target that does not exist, so following it on create would make target.
  ASSERT_EQ(symlink((native + "/target").c_str(), (native + "/link").c_str()), 0);
  os::File file;
  EXPECT_FALSE(file.Open(dir / "link", os::Access::Write, os::Share::None, os::Disposition::CreateNew));
  // The link itself counts as the existing name.
  EXPECT_EQ(os::LastError(), os::kErrorFileExists);
  EXPECT_FALSE(os::EntryExists(dir / "target"));
}

// Opening a FIFO would wait for its other end: refused at once instead, for every access.
TEST(File, AFifoIsRefusedWithoutWaiting) {
  TempDir dir;
  ASSERT_EQ(mkfifo(NativeOf(dir / "tubo").c_str(), 0600), 0);
  // Read access is refused with access denied, even with CreateAlways, and write access with not
  // ready.
  const std::tuple<os::Access, os::Disposition, uint32_t> cases[] = {
      {os::Access::Read, os::Disposition::OpenExisting, os::kErrorAccessDenied},
      {os::Access::ReadWrite, os::Disposition::OpenExisting, os::kErrorAccessDenied},
      {os::Access::Read, os::Disposition::CreateAlways, os::kErrorAccessDenied},
      {os::Access::Write, os::Disposition::OpenExisting, os::kErrorNotReady},
  };
  for (const auto& [access, disposition, code] : cases) {
    os::File file;
    EXPECT_FALSE(file.Open(dir / "tubo", access, os::Share::ReadWrite, disposition));
    EXPECT_EQ(os::LastError(), code);
  }
}

TEST(File, DiskFullIsAWriteError) {
  os::File file;
  // /dev/full opens but fails every write with ENOSPC, which must become the disk-full code; where
  // it is absent the test is skipped.
  if (!file.Open("/dev/full", os::Access::Write, os::Share::ReadWrite, os::Disposition::OpenExisting))
    GTEST_SKIP() << "no /dev/full";
  const std::string block(4096, 'x');
  try {
    file.Write(block.data(), block.size());
    ADD_FAILURE() << "a write to a full disk must throw";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Code, os::kErrorDiskFull);
  }
}
#endif

// A second name for Existing (a hard link), made by the system's own call.
static bool MakeHardLink(const std::string& existing, const std::string& name) {
#ifdef _WIN32
  // The two calls take their names in opposite order: the new name comes first on Windows, the
  // existing one first for link.
  return CreateHardLinkW(os::win32::Wide(name).c_str(), os::win32::Wide(existing).c_str(), nullptr) != FALSE;
#else
  return link(NativeOf(existing).c_str(), NativeOf(name).c_str()) == 0;
#endif
}

// OpenOwn takes the name itself: a link there is refused whatever it leads to, and nothing
// is created or written through it; a file with a second name is refused. OpenNoFollow
// refuses the links only.
TEST(File, OpenOwnRefusesLinksAndFilesWithSecondNames) {
  TempDir dir;
  WriteFile(dir / "suyo.txt", "suyo");
  WriteFile(dir / "propio.log", "propio");
  // duro.log becomes a second name of suyo.txt, so a writer opening it would reach suyo.txt's
  // content.
  ASSERT_TRUE(MakeHardLink(dir / "suyo.txt", dir / "duro.log"));
  struct Case {
    std::string Name;
    uint32_t OwnCode;       // 0: opens
    uint32_t NoFollowCode;  // 0: opens
  };
  // nuevo.log does not exist yet, so the OpenOwn pass creates it and the OpenNoFollow pass then
  // opens an existing file.
  std::vector<Case> cases = {
      {"propio.log", 0, 0},
      {"nuevo.log", 0, 0},
      {"duro.log", os::kErrorTooManyLinks, 0},
  };
#ifndef _WIN32
  ASSERT_EQ(symlink(NativeOf(dir / "suyo.txt").c_str(), NativeOf(dir / "enlace.log").c_str()), 0);
  // roto.log dangles: following it with OpenAlways would create creado.txt, which the last check
  // rules out.
  ASSERT_EQ(symlink(NativeOf(dir / "creado.txt").c_str(), NativeOf(dir / "roto.log").c_str()), 0);
  cases.push_back({"enlace.log", os::kErrorStoppedOnSymlink, os::kErrorStoppedOnSymlink});
  cases.push_back({"roto.log", os::kErrorStoppedOnSymlink, os::kErrorStoppedOnSymlink});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    for (bool own : {true, false}) {
      os::File file;
      const bool opened =
          own ? file.OpenOwn(dir / c.Name, os::Access::Write, os::Share::Read, os::Disposition::OpenAlways)
              : file.OpenNoFollow(dir / c.Name, os::Access::Write, os::Share::Read, os::Disposition::OpenAlways);
      const uint32_t expected = own ? c.OwnCode : c.NoFollowCode;
      EXPECT_EQ(opened, expected == 0) << own;
      if (!opened) {
        EXPECT_EQ(os::LastError(), expected) << own;
      }
    }
  }
  // Nothing was written through duro.log or enlace.log, and no file appeared at the end of the
  // dangling link.
  EXPECT_EQ(ReadFile(dir / "suyo.txt"), "suyo");
  EXPECT_FALSE(os::EntryExists(dir / "creado.txt"));
}

// A duplicate reads the same file after the first handle is closed; while it is open the
// name cannot be given to another file (Windows: no delete sharing), or is given to no
// effect on what the duplicate reads (POSIX).
TEST(File, ADuplicateReadsTheFileItWasMadeFrom) {
  TempDir dir;
  WriteFile(dir / "a.bin", "primero");
  WriteFile(dir / "b.bin", "segundo");
  os::File copy;
  {
    os::File first;
    ASSERT_TRUE(first.Open(dir / "a.bin", os::Access::Read, os::Share::ReadWrite, os::Disposition::OpenExisting));
    // The copy stays open after first is closed at the end of the block, so copy is the only
    // handle left.
    copy = first.Duplicate();
  }
  // On POSIX the name can be deleted and reused while the copy still reads the unlinked file. On
  // Windows, a handle shared for reading and writing but not for deletion makes DeleteFile fail.
  const bool replaced = os::DeleteFile(dir / "a.bin") && os::RenameFile(dir / "b.bin", dir / "a.bin");
#ifdef _WIN32
  EXPECT_FALSE(replaced) << "a file held without delete sharing was deleted";
#else
  ASSERT_TRUE(replaced);
#endif
  std::string text(7, '\0');
  copy.Seek(0, os::Whence::Begin);
  copy.ReadExact(text.data(), text.size());
  EXPECT_EQ(text, "primero");
}

// Many files flushed together: every open one, closed ones passed over, and a failure
// told by its file (Windows refuses to flush a handle opened for reading only).
TEST(File, FlushAllFlushesEachAndNamesAFailure) {
  TempDir dir;
  // The vector is never resized after the pointers are taken, so the pointers stay valid.
  std::vector<os::File> files(20);
  std::vector<os::File*> all;
  for (size_t i = 0; i < files.size(); ++i) {
    std::string path = dir / "f";
    path += std::to_string(i);
    ASSERT_TRUE(files[i].Open(path, os::Access::ReadWrite, os::Share::Read, os::Disposition::CreateAlways));
    files[i].Write("datos", 5);
    all.push_back(&files[i]);
  }
  files[3].Close();
  // FlushAll returns the index of the first file that fails, or the count when none fails. With
  // files[3] closed and passed over this is 20, and for an empty list it is 0.
  EXPECT_EQ(os::File::FlushAll(all), files.size());
  EXPECT_EQ(os::File::FlushAll({}), 0u);
#ifdef _WIN32
  files[7].Close();
  ASSERT_TRUE(files[7].Open(dir / "f7", os::Access::Read, os::Share::ReadWrite, os::Disposition::OpenExisting));
  // files[7] is now open for reading only, so the flush stops at index 7 and the last error is
  // access denied.
  EXPECT_EQ(os::File::FlushAll(all), 7u);
  EXPECT_EQ(os::LastError(), os::kErrorAccessDenied);
#endif
}

#ifdef _WIN32
// Share modes are the system's own rule on Windows: a second open must allow what the
// first one does and be allowed by what the first one shares.
TEST(File, ShareModesAreEnforced) {
  TempDir dir;
  const std::string path = dir / "shared.bin";
  WriteFile(path, "data");
  struct Case {
    os::Access firstAccess;
    os::Share firstShare;
    os::Access secondAccess;
    os::Share secondShare;
    bool opens;
  };
  // A first reader sharing DenyWrite lets a second reader in but refuses a second writer. A second
  // reader that shares nothing is refused because the first already holds the file open.
  const Case cases[] = {
      {os::Access::Read, os::Share::None, os::Access::Read, os::Share::ReadWrite, false},
      {os::Access::ReadWrite, os::Share::None, os::Access::Read, os::Share::ReadWrite, false},
      {os::Access::Read, os::Share::DenyWrite, os::Access::Read, os::Share::ReadWrite, true},
      {os::Access::Read, os::Share::DenyWrite, os::Access::ReadWrite, os::Share::ReadWrite, false},
      {os::Access::Read, os::Share::DenyWrite, os::Access::Read, os::Share::None, false},
      {os::Access::Write, os::Share::ReadWrite, os::Access::Read, os::Share::ReadWrite, true},
      {os::Access::Write, os::Share::ReadWrite, os::Access::Read, os::Share::Read, false},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& c = cases[i];
    os::File first, second;
    ASSERT_TRUE(first.Open(path, c.firstAccess, c.firstShare, os::Disposition::OpenExisting)) << i;
    EXPECT_EQ(second.Open(path, c.secondAccess, c.secondShare, os::Disposition::OpenExisting), c.opens) << i;
    if (!c.opens) {
      EXPECT_EQ(os::LastError(), os::kErrorSharingViolation) << i;
    }
  }
  os::File holder;
  ASSERT_TRUE(holder.Open(path, os::Access::Read, os::Share::None, os::Disposition::OpenExisting));
  // An open that shares nothing also blocks deletion with a sharing violation.
  EXPECT_FALSE(os::DeleteFile(path));
  EXPECT_EQ(os::LastError(), os::kErrorSharingViolation);
}
#endif
