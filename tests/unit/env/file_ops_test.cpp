/*
 * Checks how DeleteFileChecked and RenameFileChecked report failure. With the last argument false
 * they return false and leave the system code in os::LastError; with true they raise EOSError,
 * whose Message is a text, CRLF and a path and whose Code is that system code. Access denied on
 * delete and an existing new name on rename get fixed texts about a file in use, while other
 * codes, a sharing violation included, keep the system's text. Raised turns each throwing call
 * into the message-and-code pair that the expectations compare.
 */
#include <gtest/gtest.h>

#include "env/file_ops.h"
#include "os/errors.h"
#include "os/file.h"
#include "os/fs.h"
#include "os/system.h"
#include "os/text.h"
#include "tests/unit/os/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#endif

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

const std::string kCannotDelete = Es("No se puede eliminar el archivo: Está siendo usado por otra persona o programa");
const std::string kCannotRename =
    Es("No se puede cambiar el nombre del archivo: Está siendo usado por otra persona o programa");

using Failure = std::pair<std::string, uint32_t>;  // message and code

// The message and code that Operation raises; fails the test when it raises nothing.
template <class Operation>
Failure Raised(Operation operation) {
  try {
    operation();
  } catch (const EOSError& e) {
    return {e.Message, e.Code};
  }
  // Reached only when nothing was thrown; the empty pair then also fails the comparison that
  // follows.
  ADD_FAILURE() << "no exception";
  return {};
}

}  // namespace

TEST(DeleteFileChecked, DeletesOrSaysWhyNot) {
  TempDir dir;
  const std::string file = dir / "a.lnk", missing = dir / "missing.lnk", readOnly = dir / "ro.lnk";
  WriteFile(file, "x");
  EXPECT_TRUE(env::DeleteFileChecked(file, true));
  EXPECT_FALSE(os::EntryExists(file));

  EXPECT_FALSE(env::DeleteFileChecked(missing, false));
  EXPECT_EQ(os::LastError(), os::kErrorFileNotFound);
  EXPECT_EQ(Raised([&] { env::DeleteFileChecked(missing, true); }),
            Failure(os::SysErrorMessage(os::kErrorFileNotFound) + "\r\n" + missing, os::kErrorFileNotFound));

  // The Windows read-only attribute (tests may run as root): access denied, error 5.
  WriteFile(readOnly, "x");
  ASSERT_TRUE(os::SetAttributes(readOnly, os::faReadOnly));
  EXPECT_FALSE(env::DeleteFileChecked(readOnly, false));
  EXPECT_EQ(os::LastError(), os::kErrorAccessDenied);
  // The read-only case gets the fixed text rather than the system's, and the file is left in
  // place.
  EXPECT_EQ(Raised([&] { env::DeleteFileChecked(readOnly, true); }),
            Failure(kCannotDelete + "\r\n" + readOnly, os::kErrorAccessDenied));
  EXPECT_TRUE(os::FileExists(readOnly));
}

TEST(RenameFileChecked, RenamesOrSaysWhyNotWithTheNewName) {
  TempDir dir;
  const std::string oldName = dir / "old.lnk", taken = dir / "taken.lnk", missing = dir / "missing.lnk";
  WriteFile(oldName, "old");
  WriteFile(taken, "taken");

  // With the flag false, a taken name gives false and already-exists as the last error.
  EXPECT_FALSE(env::RenameFileChecked(oldName, taken, false));
  EXPECT_EQ(os::LastError(), os::kErrorAlreadyExists);
  // The message names the new path, the one that was taken, and the existing file is not
  // overwritten.
  EXPECT_EQ(Raised([&] { env::RenameFileChecked(oldName, taken, true); }),
            Failure(kCannotRename + "\r\n" + taken, os::kErrorAlreadyExists));
  EXPECT_EQ(ReadFile(taken), "taken");

  // Even when it is the old name that is missing, the path in the message is the new one.
  EXPECT_EQ(Raised([&] { env::RenameFileChecked(missing, dir / "other.lnk", true); }),
            Failure(os::SysErrorMessage(os::kErrorFileNotFound) + "\r\n" + dir / "other.lnk", os::kErrorFileNotFound));

  EXPECT_TRUE(env::RenameFileChecked(oldName, dir / "new.lnk", true));
  EXPECT_EQ(ReadFile(dir / "new.lnk"), "old");
  EXPECT_FALSE(os::EntryExists(oldName));
}

TEST(RenameFileChecked, RenamesFoldersAndNewSpellings) {
  TempDir dir;
  ASSERT_TRUE(os::CreateDir(dir / "Quor Soluciones Tecnicas"));
  EXPECT_TRUE(env::RenameFileChecked(dir / "Quor Soluciones Tecnicas", dir / Es("Quor Soluciones Técnicas"), true));
  EXPECT_TRUE(os::DirectoryExists(dir / Es("Quor Soluciones Técnicas")));
  EXPECT_FALSE(os::DirectoryExists(dir / "Quor Soluciones Tecnicas"));

  // Only the case changes: where names ignore case the old spelling still "exists",
  // which is no sign of a failed rename.
  WriteFile(dir / "case.lnk", "x");
  EXPECT_TRUE(env::RenameFileChecked(dir / "case.lnk", dir / "CASE.LNK", true));
  EXPECT_TRUE(os::FileExists(dir / "CASE.LNK"));
}

#ifdef _WIN32
TEST(DeleteFileChecked, AFileHeldOpenIsNotDeleted) {
  TempDir dir;
  const std::string file = dir / "held.lnk";
  WriteFile(file, "x");
  os::File holder;
  ASSERT_TRUE(holder.Open(file, os::Access::Read, os::Share::None, os::Disposition::OpenExisting));
  // A holder that shares nothing gives a sharing violation, which keeps the system's text.
  EXPECT_EQ(Raised([&] { env::DeleteFileChecked(file, true); }),
            Failure(os::SysErrorMessage(os::kErrorSharingViolation) + "\r\n" + file, os::kErrorSharingViolation));
}

// A holder that allows deleting: the system reports the delete as done, but the file
// stays until the holder closes it.
TEST(DeleteFileChecked, ADeleteThatLeavesTheFileIsAFailure) {
  TempDir dir;
  const std::string file = dir / "pending.lnk";
  WriteFile(file, "x");
  const std::u16string wide = os::Utf16FromCp1252(file);
  const HANDLE holder = CreateFileW(std::wstring(wide.begin(), wide.end()).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  // Result and code are read while the holder is still open, before any other call can change the
  // last error. Closing the holder lets the pending delete complete, so existence is checked
  // before that too.
  const bool deleted = env::DeleteFileChecked(file, false);
  const uint32_t code = os::LastError();
  const bool stillThere = os::EntryExists(file);
  CloseHandle(holder);
  if (!stillThere) GTEST_SKIP() << "this system hides a file whose delete is pending";
  EXPECT_FALSE(deleted);
  EXPECT_EQ(code, os::kErrorAccessDenied);
}
#endif
