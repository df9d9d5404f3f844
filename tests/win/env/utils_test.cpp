// Platform, special folders, user, read-only and in-use tests and executable versions,
// on the real Windows API of the Wine prefix.
#include <windows.h>

#include <gtest/gtest.h>

#include "env/utils.h"
#include "os/errors.h"
#include "os/system.h"
#include "os/text.h"
#include "tests/win/env/env_fixture.h"

using envtest::ScratchFolder;

TEST(Platform, IsTheNtFamilyAndItsProgramMenuRootFollowsTheVersion) {
  EXPECT_EQ(env::GetWindowsPlatform(), env::kPlatformNT);
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExW(&info));
  int csidl = env::ProgramMenuFolderId(env::kPlatformNT, info.dwMajorVersion);
  std::string root = env::GetProgramMenuFolder();
  EXPECT_EQ(root, env::GetSpecialFolderPath(csidl));
  EXPECT_TRUE(envtest::FolderThere(root)) << root;
}

TEST(SpecialFolders, EndInOneBackslashOrAreEmpty) {
  std::string desktop = env::GetDesktopFolder();
  ASSERT_GE(desktop.size(), 4u);
  EXPECT_EQ(desktop.substr(desktop.size() - 9), "\\Desktop\\");
  EXPECT_NE(desktop.substr(desktop.size() - 2), "\\\\");
  EXPECT_TRUE(envtest::FolderThere(desktop)) << desktop;
  for (int csidl : {env::kCsidlStartMenu, env::kCsidlCommonStartMenu, env::kCsidlCommonPrograms}) {
    std::string folder = env::GetSpecialFolderPath(csidl);
    EXPECT_TRUE(envtest::FolderThere(folder)) << csidl << " " << folder;
    EXPECT_EQ(folder.back(), '\\');
  }
  // "My Computer" has an item list but no path; 0x7F is no special folder at all.
  EXPECT_EQ(env::GetSpecialFolderPath(17), "");
  EXPECT_EQ(env::GetSpecialFolderPath(0x7F), "");
}

TEST(CurrentUser, IsTheLogonNameInUpperCase) {
  wchar_t name[256];
  DWORD length = 256;
  ASSERT_TRUE(GetUserNameW(name, &length));
  std::string expected = os::UpperLocale(os::Cp1252FromUtf16(std::u16string(name, name + length - 1)));
  EXPECT_EQ(env::GetCurrentUserName(), expected);
  EXPECT_EQ(env::GetCurrentUserName(), os::UpperLocale(env::GetCurrentUserName()));
}

// The tests run as root, where permission bits stop nothing: read-only here is the Windows
// read-only attribute, set through the system.
TEST(ReadOnly, FollowsTheAttributeNotTheNormalBit) {
  ScratchFolder scratch;
  std::string file = scratch.Path() + "RURAR.EXE";
  envtest::WriteBytes(file, "MZ");
  EXPECT_FALSE(env::IsFileReadOnly(file));
  EXPECT_FALSE(env::IsFileReadOnly(scratch.Path() + "missing.exe"));

  ASSERT_TRUE(SetFileAttributesW(envtest::Wide(file).c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_TRUE(env::IsFileReadOnly(file));
  // On Windows a read-only file also counts as in use (it cannot be opened for writing).
  // Wine keeps the attribute in the permission bits, which root passes: not checked here.
}

TEST(InUse, WhileAnotherHandleHoldsTheFileInAnyMode) {
  ScratchFolder scratch;
  std::string file = scratch.Path() + "Datos.btr";
  envtest::WriteBytes(file, "contenido");
  const std::wstring widePath = envtest::Wide(file);

  EXPECT_FALSE(env::IsFileInUse(file));
  EXPECT_EQ(envtest::ReadBytes(file), "contenido");
  const DWORD shares[] = {0, FILE_SHARE_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE};
  for (DWORD share : shares) {
    HANDLE other = CreateFileW(widePath.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(env::IsFileInUse(file)) << "share mode " << share;
    CloseHandle(other);
  }
  // The test left the file as it found it, and closed: an exclusive open succeeds.
  EXPECT_FALSE(env::IsFileInUse(file));
  EXPECT_EQ(envtest::ReadBytes(file), "contenido");
  HANDLE exclusive = CreateFileW(widePath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(exclusive, INVALID_HANDLE_VALUE);
  CloseHandle(exclusive);

  EXPECT_TRUE(env::IsFileInUse(scratch.Path() + "missing.btr"));
}

TEST(InUse, WhileAnotherProcessHoldsTheFile) {
  ScratchFolder scratch;
  std::string file = scratch.Path() + "RURAR.EXE";
  envtest::WriteBytes(file, "MZ");
  std::string command = envtest::ProgramFolder() + "unversioned.exe";
  command = '"' + command + "\" \"" + file + "\" 1500";
  std::wstring commandLine = envtest::Wide(command);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(
      CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  bool seenInUse = false;
  for (int i = 0; i < 100 && !seenInUse; ++i) {
    seenInUse = env::IsFileInUse(file);
    if (!seenInUse) Sleep(20);
  }
  EXPECT_TRUE(seenInUse);
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
  DWORD exitCode = 99;
  GetExitCodeProcess(process.hProcess, &exitCode);
  EXPECT_EQ(exitCode, 0u);  // the holder did open the file
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_FALSE(env::IsFileInUse(file));
}

TEST(ProgramVersion, ReadsTheFixedFileVersionOfRealExecutables) {
  struct Case {
    const char* program;
    double version;
    const char* text;
  };
  const Case cases[] = {
      {"versioned_7_25_0_0.exe", 7.25, "7.25"},
      {"versioned_7_2_0_0.exe", 7.02, "7.02"},
      {"versioned_10_0_1_0.exe", 10.0, "10.00"},
  };
  for (const Case& c : cases) {
    double version = env::GetProgramVersion(envtest::ProgramFolder() + c.program);
    EXPECT_DOUBLE_EQ(version, c.version) << c.program;
    EXPECT_EQ(env::FormatVersion(version), c.text) << c.program;
  }
}

TEST(ProgramVersion, RaisesTheSystemTextTwoLineBreaksAndThePath) {
  ScratchFolder scratch;
  // No resources at all (1812) or none of the version type (1813); a missing file (2).
  struct Case {
    std::string path;
    uint32_t codes[2];
  };
  const Case cases[] = {
      {envtest::ProgramFolder() + "unversioned.exe", {ERROR_RESOURCE_DATA_NOT_FOUND, ERROR_RESOURCE_TYPE_NOT_FOUND}},
      {scratch.Path() + "missing.exe", {ERROR_FILE_NOT_FOUND, ERROR_FILE_NOT_FOUND}},
  };
  for (const Case& c : cases) {
    try {
      env::GetProgramVersion(c.path);
      ADD_FAILURE() << "no exception for " << c.path;
    } catch (const EOSError& e) {
      EXPECT_TRUE(e.Code == c.codes[0] || e.Code == c.codes[1]) << c.path << ": " << e.Code;
      std::string systemText = os::SysErrorMessage(e.Code);
      EXPECT_FALSE(systemText.empty());
      EXPECT_EQ(e.Message, systemText + "\r\n\r\n" + c.path);
    }
  }
}
