/*
 * Checks the path-level calls of os/fs and the error reporting of os/system against Windows
 * behaviour. It covers whether a name is a file, a folder or nothing, attributes, creating,
 * deleting and renaming, wildcard search, and the system's own folders. It also covers how a
 * system failure becomes an exception with its code and text. Each failing call is checked for the
 * code it leaves in os::LastError, which tells missing files, missing folders and refusals apart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "os/file.h"
#include "os/fs.h"
#include "os/path.h"
#include "os/system.h"
#include "tests/unit/os/temp_dir.h"

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(Fs, AttributesAndExistence) {
  TempDir dir;
  WriteFile(dir / "file.txt", "x");
  ASSERT_TRUE(os::CreateDir(dir / "folder"));
  struct Case {
    std::string path;
    bool file, folder;
  };
  // A trailing backslash still names the folder.
  const Case cases[] = {
      {dir / "file.txt", true, false},
      {dir / "folder", false, true},
      {dir / "folder\\", false, true},
      {dir / "missing", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(os::FileExists(c.path), c.file) << c.path;
    EXPECT_EQ(os::DirectoryExists(c.path), c.folder) << c.path;
    EXPECT_EQ(os::EntryExists(c.path), c.file || c.folder) << c.path;
  }
  const uint32_t file = os::GetAttributes(dir / "file.txt");
  // A new file has the archive attribute and neither read-only nor directory.
  EXPECT_EQ(file & (os::faDirectory | os::faReadOnly | os::faArchive), os::faArchive);
  EXPECT_TRUE(os::GetAttributes(dir / "folder") & os::faDirectory);
  EXPECT_EQ(os::GetAttributes(dir / "missing"), os::kInvalidAttributes);
  EXPECT_EQ(os::LastError(), os::kErrorFileNotFound);
  // A missing parent folder gives path not found instead of file not found.
  EXPECT_EQ(os::GetAttributes(dir / "nofolder\\x"), os::kInvalidAttributes);
  EXPECT_EQ(os::LastError(), os::kErrorPathNotFound);
  EXPECT_FALSE(os::SetAttributes(dir / "missing", os::faArchive));
}

TEST(Fs, FoldersDeleteAndRenameFailAsOnWindows) {
  TempDir dir;
  ASSERT_TRUE(os::CreateDir(dir / "sub"));
  // Creating a folder that already exists is an error, not a no-op.
  EXPECT_FALSE(os::CreateDir(dir / "sub"));
  EXPECT_EQ(os::LastError(), os::kErrorAlreadyExists);
  WriteFile(dir / "sub\\inner.txt", "inner");
  EXPECT_FALSE(os::RemoveDir(dir / "sub"));
  EXPECT_EQ(os::LastError(), os::kErrorDirNotEmpty);
  // DeleteFile never removes a folder; it is refused with access denied.
  EXPECT_FALSE(os::DeleteFile(dir / "sub"));
  EXPECT_EQ(os::LastError(), os::kErrorAccessDenied);
  EXPECT_FALSE(os::DeleteFile(dir / "missing"));
  EXPECT_EQ(os::LastError(), os::kErrorFileNotFound);

  WriteFile(dir / "old.txt", "old");
  WriteFile(dir / "taken.txt", "taken");
  // Renaming never overwrites, and both files keep their content.
  EXPECT_FALSE(os::RenameFile(dir / "old.txt", dir / "taken.txt"));
  EXPECT_EQ(os::LastError(), os::kErrorAlreadyExists);
  EXPECT_EQ(ReadFile(dir / "old.txt"), "old");
  EXPECT_EQ(ReadFile(dir / "taken.txt"), "taken");
  EXPECT_FALSE(os::RenameFile(dir / "missing.txt", dir / "other.txt"));
  EXPECT_EQ(os::LastError(), os::kErrorFileNotFound);

  // A rename can move a file into another folder.
  EXPECT_TRUE(os::RenameFile(dir / "old.txt", dir / "sub\\new.txt"));
  EXPECT_FALSE(os::FileExists(dir / "old.txt"));
  EXPECT_EQ(ReadFile(dir / "sub\\new.txt"), "old");
  // The folder can only be removed once its files are gone.
  EXPECT_TRUE(os::DeleteFile(dir / "sub\\new.txt"));
  EXPECT_TRUE(os::DeleteFile(dir / "sub\\inner.txt"));
  EXPECT_TRUE(os::RemoveDir(dir / "sub"));
  EXPECT_FALSE(os::DirectoryExists(dir / "sub"));
}

namespace {
std::set<std::string> Find(const std::string& mask) {
  // Folder names get a trailing backslash, so the set tells them apart from files of the same
  // name.
  std::set<std::string> names;
  os::Finder finder(mask);
  os::FindData entry;
  while (finder.Next(entry)) names.insert(entry.Name + ((entry.Attributes & os::faDirectory) ? "\\" : ""));
  return names;
}
}  // namespace

TEST(Fs, FindMatchesMasksWithoutRegardToCase) {
  TempDir dir;
  WriteFile(dir / "a.tmp", "12345");
  WriteFile(dir / "B.TMP", "");
  WriteFile(dir / "c.txt", "");
  WriteFile(dir / "noext", "");
  ASSERT_TRUE(os::CreateDir(dir / "d.tmp"));
  using Names = std::set<std::string>;
  EXPECT_EQ(Find(dir / "*.tmp"), (Names{"a.tmp", "B.TMP", "d.tmp\\"}));
  EXPECT_EQ(Find(dir / "?.TXT"), (Names{"c.txt"}));
  // *.* also matches a name without a dot, and * finds the same set.
  EXPECT_EQ(Find(dir / "*.*"), (Names{"a.tmp", "B.TMP", "c.txt", "noext", "d.tmp\\"}));
  EXPECT_EQ(Find(dir / "*"), Find(dir / "*.*"));

  // Only a.tmp matches a.*, so a second Next fails. The entry carries its size, its attributes and
  // its UTC write time.
  os::Finder finder(dir / "a.*");
  os::FindData entry;
  ASSERT_TRUE(finder.Next(entry));
  EXPECT_EQ(entry.Size, 5);
  EXPECT_EQ(entry.Attributes & os::faArchive, os::faArchive);
  int64_t written = 0;
  ASSERT_TRUE(os::GetLastWriteTime(dir / "a.tmp", written));
  EXPECT_EQ(entry.LastWriteUtc, written);
  EXPECT_FALSE(finder.Next(entry));

  // A search that matches nothing leaves file not found; a mask in a missing folder leaves path
  // not found.
  EXPECT_TRUE(Find(dir / "*.none").empty());
  EXPECT_EQ(os::LastError(), os::kErrorFileNotFound);
  EXPECT_TRUE(Find(dir / "nofolder\\*").empty());
  EXPECT_EQ(os::LastError(), os::kErrorPathNotFound);
}

TEST(Fs, FoldersOfTheSystem) {
  const std::string temp = os::TempFolder();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), '\\');
  EXPECT_TRUE(os::DirectoryExists(temp));

  const std::string current = os::CurrentDir();
  EXPECT_TRUE(os::DirectoryExists(current));
  // Relative names resolve against the current folder with . and .. removed, and a trailing
  // backslash is kept.
  EXPECT_EQ(os::ExpandFileName("x\\..\\y\\.\\z"), os::AddBackslash(current) + "y\\z");
  EXPECT_EQ(os::ExpandFileName(temp + "a\\..\\b\\"), temp + "b\\");
  EXPECT_GT(os::DriveSize(os::ExtractFileDrive(current)), 0);
  EXPECT_FALSE(os::IsRemovableDrive(os::ExtractFileDrive(current)));
}

TEST(System, LastErrorAndItsText) {
  os::SetLastError(os::kErrorSharingViolation);
  EXPECT_EQ(os::LastError(), os::kErrorSharingViolation);
  for (uint32_t code : {os::kErrorFileNotFound, os::kErrorAccessDenied, os::kErrorDiskFull}) {
    const std::string text = os::SysErrorMessage(code);
    EXPECT_FALSE(text.empty()) << code;
    // Each text is a single line and differs from the text of another code.
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << code;
    EXPECT_NE(text, os::SysErrorMessage(os::kErrorAlreadyExists)) << code;
  }
}

// Every failure of the system becomes an exception the same way: its code kept, its text
// followed by the name in the form the caller asks for.
TEST(System, FailuresBecomeExceptionsWithTheirCodeAndName) {
  const std::string text = os::SysErrorMessage(os::kErrorAccessDenied);
  struct Case {
    const char* what;
    std::function<void()> raise;
    std::string message;
  };
  // A reason of the caller's own replaces the system text, and RaiseLastOsError takes its code
  // from the last error.
  const Case cases[] = {
      {"no name", [] { os::RaiseOsError(os::kErrorAccessDenied); }, text},
      {"in parentheses", [] { os::RaiseOsError(os::kErrorAccessDenied, "C:\\A.TXT"); }, text + " (C:\\A.TXT)"},
      {"next line", [] { os::RaiseOsError(os::kErrorAccessDenied, "C:\\A.TXT", os::NamePlace::NextLine); },
       text + "\r\nC:\\A.TXT"},
      {"after a blank line",
       [] { os::RaiseOsError(os::kErrorAccessDenied, "C:\\A.TXT", os::NamePlace::AfterBlankLine); },
       text + "\r\n\r\nC:\\A.TXT"},
      {"own reason", [] { os::RaiseOsError(os::kErrorAccessDenied, "A", os::NamePlace::NextLine, "En uso"); },
       "En uso\r\nA"},
      {"last error",
       [] {
         os::SetLastError(os::kErrorAccessDenied);
         os::RaiseLastOsError("A");
       },
       text + " (A)"},
  };
  for (const Case& c : cases) {
    try {
      c.raise();
      ADD_FAILURE() << c.what << ": nothing thrown";
    } catch (const EOSError& e) {
      EXPECT_EQ(e.Message, c.message) << c.what;
      EXPECT_EQ(e.Code, os::kErrorAccessDenied) << c.what;
    }
  }
  // The stream errors keep their own class.
  try {
    // The template argument picks the exception class, so EReadError is caught as itself.
    os::RaiseOsError<EReadError>(os::kErrorHandleEof, "B");
    ADD_FAILURE() << "nothing thrown";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message, os::SysErrorMessage(os::kErrorHandleEof) + " (B)");
    EXPECT_EQ(e.Code, os::kErrorHandleEof);
  }
}

#ifndef _WIN32
TEST(Fs, DotNamesAreHiddenOnPosix) {
  TempDir dir;
  WriteFile(dir / ".hidden", "");
  // A leading dot makes a name hidden, while the temporary folder itself is not.
  EXPECT_TRUE(os::GetAttributes(dir / ".hidden") & os::faHidden);
  EXPECT_FALSE(os::GetAttributes(dir.Path()) & os::faHidden);
}
#endif
