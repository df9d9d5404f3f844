// The announcement of a package: date, version and name labels from the archive header
// and the package file name, and the header values kept for the install command.
#include "app/logic/announcement.h"

#include <gtest/gtest.h>

#include "app/logic/install_checks.h"
#include "os/errors.h"
#include "os/text.h"

namespace {

// Sets only the header fields the announcement reads; the default marker 0 makes an ordinary
// package, since IsUpdatePackage is false for it below.
archive::TArchiveHeader Header(uint16_t date, double version, int32_t marker = 0, const std::string& module = "") {
  archive::TArchiveHeader header;
  header.SetProgramDate(date);
  header.SetProgramVersion(version);
  header.SetUpdateMarker(marker);
  header.SetTargetModule(module);
  return header;
}

}  // namespace

TEST(Announcement, TaxFormPackageFromItsHeader) {
  // The Programa label is worked out from the file name and matches the PackageNames row for
  // "AEAT-390-12.EXE", while TargetModule is copied from the header.
  const app::PackageAnnouncement a = app::AnnouncePackage(Header(0xE235, 1.2, 0, "AEAT390"), "AEAT-390-12.EXE");
  EXPECT_EQ(a.Fecha, "21 de Enero del 2013");
  EXPECT_EQ(a.Version, Es("Versión 1.20"));
  EXPECT_EQ(a.Programa, "A.E.A.T. Modelo 390 (2012)");
  EXPECT_EQ(a.TargetModule, "AEAT390");
  EXPECT_EQ(a.UpdateMarker, 0);
  EXPECT_FALSE(a.IsUpdatePackage());
}

TEST(Announcement, PackageNames) {
  const int32_t update = archive::kUpdatePackageMarker;
  struct Case {
    const char* name;
    int32_t marker;
    const char* label;  // UTF-8
  };
  // Each row is a package file name, the header marker and the expected label; an update marker
  // only adds the "Actualización " prefix, so an unknown name gives the prefix alone.
  const Case cases[] = {
      {"AEAT-MIPF-08.EXE", 0, "A.E.A.T. Modelos 115 y 300 (2008)"},
      {"AEAT-MIPF-09.EXE", 0, "A.E.A.T. Modelos 115 y 303 (2009)"},
      {"AEAT-MIPF-10.EXE", 0, "A.E.A.T. Modelos 115 y 303 (2010)"},
      {"AEAT-INF-12.EXE", 0, "A.E.A.T. Modelos Informativos (2012)"},
      {"AEAT-340-11.EXE", 0, "A.E.A.T. Modelo 340 (2011)"},
      {"AEAT-201-13.EXE", update, "Actualización A.E.A.T. Modelo 201 (2013)"},
      {"aeat-390-12.exe", 0, "A.E.A.T. Modelo 390 (2012)"},
      {"SOCEST2013.EXE", 0, "Sociedades Estatal"},
      {"SOCBIZ-SOCEST.EXE", 0, "Sociedades Bizkaia"},
      {"BTRIEVE.EXE", 0, "Motor Base de Datos"},
      {"VXMOTORDB.EXE", 0, "Motor Base de Datos (Importaciones)"},
      {"VXBANCOS.EXE", update, "Actualización Bancos y Sucursales"},
      {"VXMAESTRO.EXE", 0, "Maestro de Datos"},
      {"VXW10.EXE", 0, "Contabilidad Analítica"},
      {"VXW27.EXE", 0, "Enlace con Facturación"},
      {"VXIMPASI.EXE", 0, "Importación de Asientos"},
      {"VXENLACES.EXE", 0, "Enlaces con Otras Aplicaciones"},
      // Rows in order, first match wins: the modules come before the corporate-tax
      // programs, the importers before the tax forms.
      {"SOCBIZ-VXW15.EXE", 0, "Tesorería"},
      {"AEAT-390-12-VXPLANCTA.EXE", 0, "Planes de Cuentas"},
      {"VXMAESTRO-VXIMPTER.EXE", 0, "Maestro de Datos"},
      // The year digits stand at fixed places, whatever precedes the prefix.
      {"X-AEAT-390-12.EXE", 0, "A.E.A.T. Modelo 390 (200-)"},
      // No row.
      {"RURAR2013.EXE", 0, ""},
      {"RURAR2013.EXE", update, "Actualización "},
      {"VXW1.EXE", 0, ""},
  };
  // The name follows each failure so the failing row can be told apart; the label goes through Es
  // because the rows hold UTF-8 accents.
  for (const Case& c : cases) EXPECT_EQ(app::PackageNameLabel(c.marker, c.name), Es(c.label)) << c.name;
}

TEST(Announcement, TaxFormYearThatIsNoNumber) {
  for (const char* name : {"AEAT-MIPF-XY.EXE", "AEAT-MIPF-1.EXE", "AEAT-MIPF-"}) {
    // The MIPF row reads its year at characters 10 and 11: "XY", then "1." for the one-digit name,
    // and nothing for "AEAT-MIPF-", which is only 10 characters long.
    const std::string z = std::string(name).size() > 10 ? std::string(name).substr(10, 2) : "";
    try {
      app::AnnouncePackage(Header(0xE235, 1.2), name);
      // Reached only when no exception is thrown, which fails the case.
      ADD_FAILURE() << name;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message, "'" + z + Es("' no es un valor entero válido")) << name;
    }
  }
}

TEST(Announcement, DateLabels) {
  struct Case {
    uint16_t date;
    const char* label;
  };
  // Month 13 and the zero date show that a month outside 1 to 12 leaves the name empty, so the
  // label has two blanks between "de" and "del".
  const Case cases[] = {
      {0xE235, "21 de Enero del 2013"},
      {archive::EncodeProgramDate(1, 9, 2012), "1 de Setiembre del 2012"},
      {archive::EncodeProgramDate(31, 12, 2000), "31 de Diciembre del 2000"},
      {archive::EncodeProgramDate(5, 13, 2020), "5 de  del 2020"},
      {0, "0 de  del 1900"},
      {0xC6CF, "15 de Junio del 1999"},
      {0xFF9F, "31 de Diciembre del 2027"},
      {0x0061, "1 de Marzo del 2028"},
      {0x9F9F, "31 de Diciembre del 2107"},
  };
  for (const Case& c : cases) EXPECT_EQ(app::DateLabel(c.date), c.label) << c.date;
  const char* months[] = {"Enero", "Febrero", "Marzo",     "Abril",   "Mayo",      "Junio",
                          "Julio", "Agosto",  "Setiembre", "Octubre", "Noviembre", "Diciembre"};
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(app::MonthName(m), months[m - 1]);
  // Month 0 gives the same empty name as the out-of-range months in the labels above.
  EXPECT_EQ(app::MonthName(0), "");
}

TEST(Announcement, VersionLabels) {
  // Versions show two decimals, so 10.0 becomes "10.00"; a zero version yields an empty label
  // rather than a number.
  EXPECT_EQ(app::AnnouncePackage(Header(0xE235, 10.0), "X.EXE").Version, Es("Versión 10.00"));
  EXPECT_EQ(app::AnnouncePackage(Header(0xE235, 10.05), "X.EXE").Version, Es("Versión 10.05"));
  EXPECT_EQ(app::AnnouncePackage(Header(0xE235, 0), "X.EXE").Version, "");
}

TEST(Announcement, KeepsTheHeadersValuesForTheInstallCommand) {
  const app::PackageAnnouncement a =
      app::AnnouncePackage(Header(0xE235, 10.05, archive::kUpdatePackageMarker, "rurar"), "RURAR.EXE");
  EXPECT_EQ(a.TargetModule, "rurar");
  EXPECT_TRUE(a.IsUpdatePackage());
  // The version is the 6-byte real's own value, not the nearest double to 10.05; the
  // install command's comparison still takes it as equal to an installed 10.05.
  EXPECT_NE(a.PackageVersion, 10.05);
  EXPECT_NEAR(a.PackageVersion, 10.05, 1e-9);
  // The installed version is reached by arithmetic rather than a literal; IsLaterVersion does not
  // count it later than the package's inexact 10.05, while 10.10 is later.
  EXPECT_FALSE(app::IsLaterVersion(10 + 5 / 100.0, a.PackageVersion));
  EXPECT_TRUE(app::IsLaterVersion(10 + 10 / 100.0, a.PackageVersion));
}
