#include "app/logic/announcement.h"

#include <cstddef>

#include "env/utils.h"
#include "os/errors.h"
#include "os/text.h"

namespace app {

namespace {

struct AnnouncementRow {
  const char* Code;  // looked for anywhere in the upper-cased package file name
  const char* Text;  // UTF-8
};

// Rows in the order they are tested; the first code found names the package. The
// tax-form rows are composed from the year digits in the name instead (see below).
const AnnouncementRow kProducts[] = {
    {"VXW10", "Contabilidad Analítica"},
    {"VXW11", "Presupuestos"},
    {"VXW12", "Inmovilizado"},
    {"VXW13", "Cartera de Efectos"},
    {"VXW14", "Conciliación Bancaria"},
    {"VXW15", "Tesorería"},
    {"VXW16", "Remesas Bancarias"},
    {"VXW17", "Cuentas Anuales"},
    {"VXW18", "Consolidación de Balances"},
    {"VXW19", "Análisis de Balances"},
    {"VXW20", "Depósito y Legalización de Libros"},
    {"VXW21", "Generador de Informes"},
    {"VXW22", "Asientos de Nóminas"},
    {"VXW23", "Estructuras de Memoria"},
    {"VXW24", "Multiempresa"},
    {"VXW25", "Libros Registro de IVA"},
    {"VXW26", "Vencimientos y Previsiones"},
    {"VXW27", "Enlace con Facturación"},
    {"SOCBIZ", "Sociedades Bizkaia"},
    {"SOCEST", "Sociedades Estatal"},
    {"BTRIEVE", "Motor Base de Datos"},
    {"VXMOTORDB", "Motor Base de Datos (Importaciones)"},
    {"VXBANCOS", "Bancos y Sucursales"},
    {"VXMAESTRO", "Maestro de Datos"},
    {"VXIMPASI", "Importación de Asientos"},
    {"VXIMPTER", "Importación de Terceros"},
    {"VXPLANCTA", "Planes de Cuentas"},
    {"VXENLACES", "Enlaces con Otras Aplicaciones"},
};

// Two characters of the name from a 1-based position (fewer at its end).
std::string TwoCharacters(const std::string& name, size_t position) {
  return position - 1 < name.size() ? name.substr(position - 1, 2) : std::string();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The platform's integer conversion: leading blanks, an optional sign, decimal digits.
int StrToInt(const std::string& text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) i = text.size();
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) throw Exception("'" + text + Es("' no es un valor entero válido"));
  int value = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) throw Exception("'" + text + Es("' no es un valor entero válido"));
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

// The tax-form rows: the year's last two digits follow the prefix at the start of the
// name (AEAT-390-12.EXE), Y at positions 10-11; the "MIPF" prefix is one longer.
std::string TaxFormText(const std::string& name, const std::string& packageFileName) {
  const std::string year = TwoCharacters(packageFileName, 10);
  if (name.find("AEAT-390-") != std::string::npos) return "A.E.A.T. Modelo 390 (20" + year + ")";
  if (name.find("AEAT-MIPF-") != std::string::npos) {
    const std::string z = TwoCharacters(packageFileName, 11);
    // Form 300 was replaced by form 303 in 2009.
    const char* form = StrToInt(z) < 9 ? "300" : "303";
    return std::string("A.E.A.T. Modelos 115 y ") + form + " (20" + z + ")";
  }
  if (name.find("AEAT-INF-") != std::string::npos) return "A.E.A.T. Modelos Informativos (20" + year + ")";
  if (name.find("AEAT-201-") != std::string::npos) return "A.E.A.T. Modelo 201 (20" + year + ")";
  if (name.find("AEAT-340-") != std::string::npos) return "A.E.A.T. Modelo 340 (20" + year + ")";
  return std::string();
}

}  // namespace

std::string MonthName(int month) {
  static const char* const kMonths[] = {"Enero", "Febrero", "Marzo",     "Abril",   "Mayo",      "Junio",
                                        "Julio", "Agosto",  "Setiembre", "Octubre", "Noviembre", "Diciembre"};
  return month >= 1 && month <= 12 ? kMonths[month - 1] : std::string();
}

std::string DateLabel(uint16_t programDate) {
  const archive::ProgramDateParts date = archive::DecodeProgramDate(programDate);
  return std::to_string(date.Day) + " de " + MonthName(date.Month) + " del " + std::to_string(date.Year);
}

std::string VersionLabel(double version) {
  return version == 0 ? std::string() : Es("Versión ") + env::FormatVersion(version);
}

std::string PackageNameLabel(int32_t updateMarker, const std::string& packageFileName) {
  std::string label = updateMarker == archive::kUpdatePackageMarker ? Es("Actualización ") : std::string();
  const std::string name = os::UpperAscii(packageFileName);
  for (const AnnouncementRow& row : kProducts)
    if (name.find(row.Code) != std::string::npos) return label + Es(row.Text);
  return label + TaxFormText(name, packageFileName);
}

PackageAnnouncement AnnouncePackage(const archive::TArchiveHeader& header, const std::string& packageFileName) {
  PackageAnnouncement a;
  a.TargetModule = header.TargetModule();
  a.UpdateMarker = header.UpdateMarker();
  a.PackageVersion = header.ProgramVersion();
  a.Fecha = DateLabel(header.ProgramDate());
  a.Version = VersionLabel(a.PackageVersion);
  a.Programa = PackageNameLabel(a.UpdateMarker, packageFileName);
  return a;
}

}  // namespace app
