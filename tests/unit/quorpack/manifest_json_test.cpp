/*
 * Exercises three pieces of quorpack: the manifest parser, the wildcard matcher and the JSON
 * writer. ParseManifest either returns a PackageManifest or throws an Exception. RefusalOf turns
 * that throw into text, so each table-driven case only has to find a fragment of the refusal. The
 * manifest cases cover the keys, the [codes] section (wildcard patterns mapped through CodeFor to
 * one-character install codes), the set of accepted codes, the code page 1252 limit on texts, the
 * date range, and the ManifestWarnings checks over a list of archive paths.
 */
#include <gtest/gtest.h>

#include "os/errors.h"
#include "os/text.h"
#include "tools/quorpack/json.h"
#include "tools/quorpack/manifest.h"

namespace {

using namespace quorpack;

// The refusal of a manifest text (UTF-8), or "accepted".
std::string RefusalOf(const std::string& text) {
  // The message is held in code page 1252 and is converted to UTF-8 so it can be searched with the
  // UTF-8 literals of this source.
  try {
    ParseManifest(text);
  } catch (const Exception& e) {
    return os::Utf8FromCp1252(e.Message);
  }
  // "accepted" contains none of the expected fragments, so a text that should have been refused
  // fails its find.
  return "accepted";
}

}  // namespace

TEST(Manifest, ReadsEveryKeyAndCodes) {
  // The text opens with a UTF-8 byte order mark, mixes \r\n and \n endings and has both # and ;
  // comment lines; every key must still be read.
  PackageManifest m = ParseManifest(
      "\xEF\xBB\xBF# reference-like package\n"
      "program-code = AEAT-390\r\n"
      "version = 1.2\n"
      "update = yes\n"
      "date = 2013-01-21\n"
      "package-code = AEAT-390-12\n"
      "target-module = RURAR\n"
      "comment = Módulo de prueba\n"
      "; codes\n"
      "[codes]\n"
      "Programa/*.EXE = P\n"
      "Datos\\* = I\n"
      "* = X\n");
  EXPECT_EQ(m.ProgramCode, "AEAT-390");
  EXPECT_DOUBLE_EQ(m.ProgramVersion, 1.2);
  // The expected marker is compared as a bare number taken from the parser.
  EXPECT_EQ(m.UpdateMarker, 1962503);
  // The date is packed as YYYYMMDD: 2013*10000 + 1*100 + 21 = 20130121.
  EXPECT_EQ(m.Year * 10000 + m.Month * 100 + m.Day, 20130121);
  EXPECT_EQ(m.PackageCode, "AEAT-390-12");
  EXPECT_EQ(m.TargetModule, "RURAR");
  EXPECT_EQ(m.Comment, Es("Módulo de prueba"));
  // A pattern written with '/' and upper case must match a lower-case path written with '\'.
  EXPECT_EQ(m.CodeFor("programa\\rurar.exe"), 'P');
  // '*' runs past a backslash, so "Datos\*" also reaches files in subfolders.
  EXPECT_EQ(m.CodeFor("Datos\\sub\\x.dat"), 'I');
  // No earlier pattern matches "otro.txt", so the catch-all "* = X" gives its code.
  EXPECT_EQ(m.CodeFor("otro.txt"), 'X');
  // With no manifest text at all, CodeFor falls back to 'R'.
  EXPECT_EQ(ParseManifest("").CodeFor("a"), 'R');
}

TEST(Manifest, RefusesBadLinesNamingTheLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"version = 1,2", "línea 1"},
      {"\n\ndate = 2013-13-01", "línea 3"},
      {"date = 1899-12-31", "línea 1"},
      {"colour = red", "clave desconocida"},
      {"program-code = 123456789012345678", "17"},
      {"[codes]\n*.exe = PX", "un solo carácter"},
      {"[other]", "sección desconocida"},
      {"just words", "clave = valor"},
      {"update = maybe", "update"},
  };
  // The text itself is streamed so a failure shows which case broke.
  for (const auto& [text, expected] : cases) EXPECT_NE(RefusalOf(text).find(expected), std::string::npos) << text;
}

// Install codes are compared exactly by the installer: one it does not know is refused
// (with the upper-case letter it probably means), unless any-code says otherwise.
TEST(Manifest, InstallCodesOfTheInstallerOnly) {
  // Each of these twelve codes is accepted both as default-code and as a [codes] value, and comes
  // back unchanged.
  for (const char* code : {"P", "X", "N", "F", "I", "1", "2", "3", "4", "5", "6", "R"}) {
    EXPECT_EQ(ParseManifest(std::string("default-code = ") + code).DefaultCode, code[0]) << code;
    EXPECT_EQ(ParseManifest(std::string("[codes]\n* = ") + code).CodeFor("a"), code[0]) << code;
  }
  const std::pair<const char*, const char*> refused[] = {
      {"default-code = Z", "línea 1: el código de instalación \"Z\" no es del instalador"},
      {"[codes]\nf001.txt = q",
       "línea 2: el código de instalación \"q\" no es del instalador (P, X, N, F, I, 1 a 6, "
       "o R: su ruta guardada); any-code = yes lo admite"},
      {"[codes]\nDatos\\* = i", "¿quería decir \"I\"?"},
      {"default-code = p", "¿quería decir \"P\"?"},
      {"default-code = 7", "no es del instalador"},
      {"default-code = ?", "no es del instalador"},
      {"any-code = maybe", "any-code vale yes o no"},
  };
  for (const auto& [text, expected] : refused) EXPECT_NE(RefusalOf(text).find(expected), std::string::npos) << text;
  // Said explicitly, in any order.
  EXPECT_EQ(ParseManifest("default-code = Z\nany-code = yes\n[codes]\nf001.txt = q\n").CodeFor("f001.txt"), 'q');
}

// Texts are stored in code page 1252: a character it lacks is refused, not turned into '?'.
TEST(Manifest, TextsOutsideCodePage1252AreRefused) {
  // The euro sign and ñ both exist in code page 1252, so this comment is kept.
  EXPECT_EQ(ParseManifest("comment = Módulo € ñ").Comment, Es("Módulo € ñ"));
  const std::pair<const char*, const char*> refused[] = {
      {"comment = ?? y € ok 漢字", "línea 1: comment tiene el carácter U+6F22, que falta en la página de códigos 1252"},
      {"program-code = RURAR\npackage-code = Ω", "línea 2: package-code tiene el carácter U+03A9"},
      {"[codes]\n日本\\* = P", "línea 2: el patrón tiene el carácter U+65E5"},
      {"comment = \xE9t\xE9", "comment tiene una secuencia que no es UTF-8"},
  };
  for (const auto& [text, expected] : refused) EXPECT_NE(RefusalOf(text).find(expected), std::string::npos) << text;
}

// Of the eight paths, only an unmatched pattern and two name clashes inside one configured folder
// produce warnings.
TEST(Manifest, WarningsAboutRouting) {
  const PackageManifest m = ParseManifest(
      "[codes]\n"
      "Nada\\* = P\n"   // matches nothing
      "Vacia\\* = X\n"  // matches the folder entry
      "Datos\\* = I\n"
      "Balances\\* = 1\n"
      "Gen\\A\\* = 4\n"
      "Gen\\B\\* = 6\n"
      "* = P\n");
  const std::vector<std::string> warnings =
      ManifestWarnings(m, {"Datos\\Muchos\\f001.txt", "Datos\\F001.TXT", "Balances\\f001.txt", "Gen\\A\\x.dat",
                           "Gen\\B\\X.DAT", "Otro\\f001.txt", "Mas\\f001.txt", "Vacia\\"});
  // "Vacia\*" matches the folder entry "Vacia\", so it draws no warning. Balances, Otro and Mas
  // each hold an f001.txt, and none of them is reported against the Datos pair.
  EXPECT_EQ(warnings,
            (std::vector<std::string>{
                Es("manifiesto, línea 2: el patrón \"Nada\\*\" no coincide con ningún archivo"),
                Es("\"Datos\\Muchos\\f001.txt\" y \"Datos\\F001.TXT\" van a la misma carpeta configurada (PATHDATOS) "
                   "con el mismo nombre, F001.TXT: uno ocupa el lugar del otro"),
                Es("\"Gen\\A\\x.dat\" y \"Gen\\B\\X.DAT\" van a la misma carpeta configurada (PATHGENERADOR) "
                   "con el mismo nombre, X.DAT: uno ocupa el lugar del otro"),
            }));
}

// The accepted range is 1980-01-01 to 2107-12-31 inclusive; the refusals test one day outside each
// end, plus 1900.
TEST(Manifest, DatesFrom1980To2107) {
  EXPECT_EQ(ParseManifest("date = 1980-01-01").Year, 1980);
  const PackageManifest last = ParseManifest("date = 2107-12-31");
  EXPECT_EQ(last.Year * 10000 + last.Month * 100 + last.Day, 21071231);
  for (const char* text : {"date = 1979-12-31", "date = 2108-01-01", "date = 1900-01-01"})
    EXPECT_NE(RefusalOf(text).find("entre 1980-01-01 y 2107-12-31"), std::string::npos) << text;
  // Days the month does not have; the leap day only in a leap year.
  for (const char* text : {"date = 2013-02-31", "date = 2013-02-29", "date = 2100-02-29", "date = 2026-04-31"})
    EXPECT_NE(RefusalOf(text).find("no existe"), std::string::npos) << text;
  // 2028 is a leap year, so February 29 is kept; 2100 is refused because it is divisible by 100
  // but not by 400.
  EXPECT_EQ(ParseManifest("date = 2028-02-29").Day, 29);
}

// '*' matches any run, including an empty one and backslashes. An empty pattern matches no
// non-empty text, and a '*' in the text is plain data.
TEST(Wildcards, Table) {
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"*", "", true},          {"*.EXE", "a\\b.exe", true}, {"?.txt", "ab.txt", false},
      {"a*b*c", "aXbYc", true}, {"a*b*c", "aXbY", false},    {"Programa\\*", "Programa\\x", true},
      {"", "x", false},         {"*", "**", true},           {"a*", "a*b", true},
  };
  for (const auto& [pattern, text, expected] : cases)
    EXPECT_EQ(WildcardMatch(pattern, text), expected) << pattern << " " << text;
}

TEST(Json, EscapesAndNumbers) {
  JsonWriter w;
  // The calls chain: every writer call returns the writer, and each Key is followed by exactly one
  // value.
  w.BeginObject().Key("name").String(Es("390-12\\Año \"x\"\n")).Key("n").Number(int64_t{-5});
  w.Key("v").Number(1.2).Key("a").BeginArray().Number(int64_t{1}).Number(0.5).EndArray().EndObject();
  // The backslash, the quote and the newline come out escaped. Integers print with no decimal
  // point, and 1.2 and 0.5 print in their shortest form.
  EXPECT_EQ(w.Text(), "{\"name\":\"390-12\\\\Año \\\"x\\\"\\n\",\"n\":-5,\"v\":1.2,\"a\":[1,0.5]}");
}
