#include <gtest/gtest.h>

#include "os/errors.h"
#include "os/text.h"
#include "tools/quorpack/json.h"
#include "tools/quorpack/manifest.h"

TEST(Manifest, ReadsEveryKeyAndCodes) {
  TPackageManifest m = ParseManifest(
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
  EXPECT_EQ(m.UpdateMarker, 1962503);
  EXPECT_EQ(m.Year * 10000 + m.Month * 100 + m.Day, 20130121);
  EXPECT_EQ(m.PackageCode, "AEAT-390-12");
  EXPECT_EQ(m.TargetModule, "RURAR");
  EXPECT_EQ(m.Comment, Es("Módulo de prueba"));
  EXPECT_EQ(m.CodeFor("programa\\rurar.exe"), 'P');
  EXPECT_EQ(m.CodeFor("Datos\\sub\\x.dat"), 'I');
  EXPECT_EQ(m.CodeFor("otro.txt"), 'X');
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
  for (const auto& [text, expected] : cases) {
    try {
      ParseManifest(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const Exception& e) {
      EXPECT_NE(os::Utf8FromCp1252(e.Message).find(expected), std::string::npos) << os::Utf8FromCp1252(e.Message);
    }
  }
}

TEST(Manifest, DatesFrom1980To2107) {
  EXPECT_EQ(ParseManifest("date = 1980-01-01").Year, 1980);
  const TPackageManifest last = ParseManifest("date = 2107-12-31");
  EXPECT_EQ(last.Year * 10000 + last.Month * 100 + last.Day, 21071231);
  for (const char* text : {"date = 1979-12-31", "date = 2108-01-01", "date = 1900-01-01"}) {
    try {
      ParseManifest(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const Exception& e) {
      EXPECT_NE(e.Message.find("entre 1980-01-01 y 2107-12-31"), std::string::npos) << e.Message;
    }
  }
}

TEST(Wildcards, Table) {
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"*", "", true},         {"*.EXE", "a\\b.exe", true}, {"?.txt", "ab.txt", false},
      {"a*b*c", "aXbYc", true}, {"a*b*c", "aXbY", false},    {"Programa\\*", "Programa\\x", true},
      {"", "x", false},        {"*", "**", true},           {"a*", "a*b", true},
  };
  for (const auto& [pattern, text, expected] : cases) EXPECT_EQ(WildcardMatch(pattern, text), expected) << pattern << " " << text;
}

TEST(Json, EscapesAndNumbers) {
  TJsonWriter w;
  w.BeginObject().Key("name").String(Es("390-12\\Año \"x\"\n")).Key("n").Number(int64_t{-5});
  w.Key("v").Number(1.2).Key("a").BeginArray().Number(int64_t{1}).Number(0.5).EndArray().EndObject();
  EXPECT_EQ(w.Text(), "{\"name\":\"390-12\\\\Año \\\"x\\\"\\n\",\"n\":-5,\"v\":1.2,\"a\":[1,0.5]}");
}
