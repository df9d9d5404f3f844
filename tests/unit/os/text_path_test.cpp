/*
 * Checks the code page 1252 text conversions and the path helpers against fixed examples. Es turns
 * a literal into code page 1252 bytes, and the Utf8, Utf16 and Cp1252 converters carry text
 * between encodings, marking what they cannot hold. The path functions split, test and walk
 * backslash-separated names. Each test pairs inputs with the exact output expected, so a change to
 * any helper fails on the case named by its input.
 */
#include <gtest/gtest.h>

#include "os/path.h"
#include "os/text.h"

TEST(Text, SpanishLiteralsBecomeCodePage1252) {
  // Each accented letter becomes one byte, so the converted string is as long, in characters, as
  // the literal.
  EXPECT_EQ(Es("Instalación"), std::string("Instalaci\xF3n"));
  EXPECT_EQ(Es("¿ Desea continuar ?"), std::string("\xBF Desea continuar ?"));
  EXPECT_EQ(Es("Nº €"), std::string("N\xBA \x80"));
  EXPECT_EQ(os::Utf8FromCp1252(Es("Asientos Nóminas")), "Asientos Nóminas");
  EXPECT_EQ(os::Utf8FromCp1252(Es("ºÑ año €")), "ºÑ año €");  // at both ends, side by side
  // A round trip through UTF-16 must give back the same 1252 bytes, the euro sign included,
  // although its 1252 byte is not its UTF-16 value.
  EXPECT_EQ(os::Cp1252FromUtf16(os::Utf16FromCp1252(Es("Técnicas €"))), Es("Técnicas €"));
  // Broken UTF-8: overlong forms never become the character they spell, and the text
  // after a truncated sequence is kept.
  EXPECT_EQ(os::Cp1252FromUtf8("a\xC0\xAE\xE0\x80\xAE"
                               "b\xE2"
                               "c\xE2"),
            "a??b?c?");
}

TEST(Text, CharactersOutsideCodePage1252) {
  // Zero means every character has a 1252 byte; otherwise the result is the code point of the
  // first character that has none.
  EXPECT_EQ(os::FirstCharacterOutsideCp1252("clave € ñ Œ"), 0u);
  EXPECT_EQ(os::FirstCharacterOutsideCp1252("clave 漢字"), 0x6F22u);
  EXPECT_EQ(os::FirstCharacterOutsideCp1252("a?b"), 0u) << "a question mark is a character of its own";
  // Bytes that are not valid UTF-8 give the kBrokenUtf8 marker instead of a code point.
  EXPECT_EQ(os::FirstCharacterOutsideCp1252("a\xE9"
                                            "b"),
            os::kBrokenUtf8)
      << "Latin-1, not UTF-8";
  EXPECT_EQ(os::Utf8FromUtf16(u"日本 €"), "日本 €");
  // A character beyond the 16-bit range arrives as a surrogate pair and must come out as one
  // four-byte UTF-8 sequence.
  EXPECT_EQ(os::Utf8FromUtf16(u"\U0001F600"), "\xF0\x9F\x98\x80");
  // A lone surrogate cannot be encoded, so it becomes the three-byte replacement character.
  EXPECT_EQ(os::Utf8FromUtf16(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

TEST(Text, UpperCasingRules) {
  // UpperAscii raises only a to z. UpperLocale also raises the accented letters and ÿ, but leaves
  // ÷ as it is.
  EXPECT_EQ(os::UpperAscii(Es("socbiz ñá")), Es("SOCBIZ ñá"));
  EXPECT_EQ(os::UpperLocale(Es("socbiz ñá÷ÿ")), Es("SOCBIZ ÑÁ÷Ÿ"));
}

TEST(Path, Parts) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
    const char* drive;
    const char* ext;
  };
  // The drive is either a drive letter or a UNC server-and-share prefix, and a dot in a folder
  // name is never taken as the extension.
  const Case cases[] = {
      {"C:\\QUOR\\RURAR\\Programa\\RURAR.EXE", "C:\\QUOR\\RURAR\\Programa\\", "RURAR.EXE", "C:", ".EXE"},
      {"390-12\\Esquema_2012.XMD", "390-12\\", "Esquema_2012.XMD", "", ".XMD"},
      {"\\\\server\\share\\a\\b.txt", "\\\\server\\share\\a\\", "b.txt", "\\\\server\\share", ".txt"},
      {"C:file", "C:", "file", "C:", ""},
      {"dir.d\\file", "dir.d\\", "file", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(os::ExtractFilePath(c.path), c.folder) << c.path;
    EXPECT_EQ(os::ExtractFileName(c.path), c.name) << c.path;
    EXPECT_EQ(os::ExtractFileDrive(c.path), c.drive) << c.path;
    EXPECT_EQ(os::ExtractFileExt(c.path), c.ext) << c.path;
  }
  // An empty path stays empty instead of becoming a lone backslash, and a trailing backslash is
  // never doubled.
  EXPECT_EQ(os::AddBackslash(""), "");
  EXPECT_EQ(os::AddBackslash("C:"), "C:\\");
  EXPECT_EQ(os::AddBackslash("C:\\"), "C:\\");
}

TEST(Path, DotsAndBlanksOnlyComponents) {
  struct Case {
    const char* component;
    bool dotsAndBlanks;
  };
  // A name counts only when every character is a dot or a blank, and an empty component does not
  // count.
  const Case cases[] = {
      {".", true},         {"..", true},       {"...", true}, {". ", true},   {". .", true},
      {" .", true},        {"  ", true},       {" ", true},   {"", false},    {"..PLAN", false},
      {"A..B.TXT", false}, {".CONFIG", false}, {"A.", false}, {"A B", false}, {".. x", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(os::IsDotsAndBlanksOnly(c.component), c.dotsAndBlanks) << '"' << c.component << '"';
}

// The one place that says whether a network prefix names both a server and a share, and
// how a path splits into its names: the installer's /D=, the extractor's destination
// rules and quorpack's containment all ask these.
TEST(Path, ShareRootAndComponents) {
  struct Case {
    const char* path;
    const char* shareRoot;
  };
  // A share root needs both a non-empty server and a non-empty share; a missing or empty part
  // gives an empty result.
  const Case cases[] = {
      {"\\\\server\\share\\a\\", "\\\\server\\share"},
      {"\\\\server\\share", "\\\\server\\share"},
      {"\\\\server\\", ""},
      {"\\\\server", ""},
      {"\\\\\\share\\a", ""},
      {"\\\\server\\\\a", ""},
      {"C:\\a", ""},
      {"\\a\\b", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(os::ShareRoot(c.path), c.shareRoot) << c.path;

  // Empty names between doubled separators are dropped. The second argument chooses the
  // separators; by default only the backslash splits.
  EXPECT_EQ(os::PathComponents("a\\\\b\\c\\"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(os::PathComponents("a/b\\c", "\\/"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(os::PathComponents("a/b"), (std::vector<std::string>{"a/b"}));
  // A dots-and-blanks component climbs, so ". " climbs just as ".." does once '/' is a separator.
  EXPECT_TRUE(os::AnyComponentClimbs("a\\..\\b"));
  EXPECT_TRUE(os::AnyComponentClimbs("a/. /b", "\\/"));
  EXPECT_FALSE(os::AnyComponentClimbs("a/../b"));  // one name where '/' is no separator
  // The share root is kept whole as the first level, trailing backslash included, and the empty
  // name between doubled separators is dropped.
  EXPECT_EQ(os::PathLevels("\\\\s\\sh\\x\\\\y"), (std::vector<std::string>{"\\\\s\\sh\\", "x", "y"}));
}
