// The installer's arguments as Windows hands over the whole command line.
#include "app/logic/command_line.h"

#include <gtest/gtest.h>

#include <string>

#include "os/text.h"

namespace {

// One whole command line and what ParseCommandLine must report for it: the three flags, each value
// option with whether it was given, and the first refusal message.
struct LineCase {
  const char* Line;
  bool Silent, Force, Help;
  const char* Folder;  // nullptr: no /D=
  const char* Log;     // nullptr: no /LOG=
  const char* Key;     // nullptr: no /KEY=
  const char* Error;   // UTF-8; "" when accepted
};

// The rows show parsing carrying on past a refusal ("/S /X /Y" keeps Silent and only the /X
// message), a repeated /LOG= keeping its last value, and quotes and trailing blanks dropped from
// values.
const LineCase kLines[] = {
    {"instalar.exe", false, false, false, nullptr, nullptr, nullptr, ""},
    {"\"C:\\Mis paquetes\\RURAR 10.EXE\"   ", false, false, false, nullptr, nullptr, nullptr, ""},
    {"\"C:\\Mis paquetes\\RURAR 10.EXE\" /s", true, false, false, nullptr, nullptr, nullptr, ""},
    // /D= is last and takes the rest of the line, blanks included, as it stands.
    {"R.EXE /S /D=C:\\Program Files\\Quor  ", true, false, false, "C:\\Program Files\\Quor", nullptr, nullptr, ""},
    {"R.EXE /S /d=\"D:\\Con Espacios\\RURAR\"", true, false, false, "D:\\Con Espacios\\RURAR", nullptr, nullptr, ""},
    {"R.EXE /D=C:\\X /S", false, false, false, "C:\\X /S", nullptr, nullptr, ""},
    {"R.EXE \"/D=C:\\Program Files\\Quor\" /S", true, false, false, "C:\\Program Files\\Quor", nullptr, nullptr, ""},
    {"R.EXE /S /Force /LOG=\"C:\\Mis logs\\a.log\" /key=Clave\"\" /D=E:\\Q", true, true, false, "E:\\Q",
     "C:\\Mis logs\\a.log", "Clave", ""},
    {"R.EXE /S /LOG=C:\\a.log /LOG=C:\\b.log", true, false, false, nullptr, "C:\\b.log", nullptr, ""},
    {"R.EXE /?", false, false, true, nullptr, nullptr, nullptr, ""},
    {"R.EXE /S /?", true, false, true, nullptr, nullptr, nullptr, ""},
    // Refusals: the first one is kept, and /S is still known after it.
    {"R.EXE /SILENT", false, false, false, nullptr, nullptr, nullptr, "Argumento no válido: /SILENT"},
    {"R.EXE -S /S", true, false, false, nullptr, nullptr, nullptr, "Argumento no válido: -S"},
    {"R.EXE /S /X /Y", true, false, false, nullptr, nullptr, nullptr, "Argumento no válido: /X"},
    {"R.EXE /S /D=   ", true, false, false, "", nullptr, nullptr, "Falta el valor de /D="},
    {"R.EXE /S /LOG=", true, false, false, nullptr, "", nullptr, "Falta el valor de /LOG="},
    {"R.EXE /S /KEY=\"\"", true, false, false, nullptr, nullptr, "", "Falta el valor de /KEY="},
    // Options of the unattended installation alone mean nothing to the window.
    {"R.EXE /FORCE", false, true, false, nullptr, nullptr, nullptr, "/FORCE sólo vale con /S"},
    {"R.EXE /LOG=C:\\a.log /D=C:\\Q", false, false, false, "C:\\Q", "C:\\a.log", nullptr, "/LOG= sólo vale con /S"},
    {"R.EXE /KEY=k", false, false, false, nullptr, nullptr, "k", "/KEY= sólo vale con /S"},
};

}  // namespace

TEST(CommandLine, OptionsValuesAndRefusals) {
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(c.Line);
    const app::CommandLine a = app::ParseCommandLine(c.Line);
    EXPECT_EQ(a.Silent, c.Silent);
    EXPECT_EQ(a.Force, c.Force);
    EXPECT_EQ(a.Help, c.Help);
    // Presence is checked apart from the value, so an option given empty, like "/D=   " with
    // HasFolder true and Folder "", differs from an absent one.
    EXPECT_EQ(a.HasFolder, c.Folder != nullptr);
    if (c.Folder) {
      EXPECT_EQ(a.Folder, c.Folder);
    }
    EXPECT_EQ(a.HasLog, c.Log != nullptr);
    if (c.Log) {
      EXPECT_EQ(a.LogFile, c.Log);
    }
    EXPECT_EQ(a.HasKey, c.Key != nullptr);
    if (c.Key) {
      EXPECT_EQ(a.Key, c.Key);
    }
    // Error is empty for an accepted line; the table holds UTF-8, so it goes through Es before
    // comparing.
    EXPECT_EQ(a.Error, Es(c.Error));
  }
}

TEST(CommandLine, AbsoluteFolders) {
  EXPECT_TRUE(app::IsAbsoluteFolder("C:\\QUOR\\RURAR"));
  EXPECT_TRUE(app::IsAbsoluteFolder("d:\\"));
  EXPECT_TRUE(app::IsAbsoluteFolder("\\\\servidor\\recurso\\QUOR"));
  EXPECT_TRUE(app::IsAbsoluteFolder("\\\\servidor\\recurso"));
  // Drive-relative forms such as "C:RURAR", a server without a share, and a name with an empty
  // server part are not absolute.
  for (const char* relative :
       {"QUOR\\RURAR", ".\\RURAR", "..\\RURAR", "C:", "C:RURAR", "\\\\servidor", "\\\\servidor\\", "\\\\\\recurso", ""})
    EXPECT_FALSE(app::IsAbsoluteFolder(relative)) << relative;
#ifdef _WIN32
  // A leading backslash means the current drive on Windows but the file system root elsewhere, so
  // the answer depends on the platform.
  EXPECT_FALSE(app::IsAbsoluteFolder("\\QUOR\\RURAR")) << "on whatever drive is current";
#else
  EXPECT_TRUE(app::IsAbsoluteFolder("\\tmp\\RURAR")) << "names without drives start at the root";
#endif
}

TEST(CommandLine, UsageNamesEveryOptionAndExitCode) {
  const std::string usage = app::UsageText("RURAR-1005.EXE");
  // rfind from position 0 can only match at the start, so this checks that the usage text begins
  // with the given program name.
  EXPECT_EQ(usage.rfind("Uso: RURAR-1005.EXE ", 0), 0u) << usage;
  for (const char* option : {"/S", "/D=carpeta", "/LOG=fichero", "/FORCE", "/KEY=clave", "/?"})
    EXPECT_NE(usage.find(std::string("\r\n") + option + "\t"), std::string::npos) << option;
  // Every integer from kExitInstalled to kExitNoSpace is checked, so each code in that range must
  // have text and appear as a "code, tab, text" line ended by CRLF.
  for (int code = app::kExitInstalled; code <= app::kExitNoSpace; ++code) {
    ASSERT_FALSE(app::ExitCodeText(code).empty()) << code;
    EXPECT_NE(usage.find("\r\n" + std::to_string(code) + "\t" + app::ExitCodeText(code) + "\r\n"), std::string::npos)
        << code;
  }
}
