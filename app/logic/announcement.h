// The package announcement: the date, version and name labels of the window, composed
// from the archive header and the package file name, and the header values the install
// command keeps.
#pragma once
#include <cstdint>
#include <string>

#include "archive/format.h"

namespace app {

struct PackageAnnouncement {
  std::string Fecha;     // LabelFecha: "21 de Enero del 2013"
  std::string Version;   // LabelVersion: "Versión 1.20", empty for a version of 0
  std::string Programa;  // LabelPrograma: "Actualización A.E.A.T. Modelo 201 (2013)"
  std::string TargetModule;
  int32_t UpdateMarker = 0;
  double PackageVersion = 0;  // the header's Real48, exactly (a double holds every Real48)

  bool IsUpdatePackage() const { return UpdateMarker == archive::kUpdatePackageMarker; }
};

// Throws Exception("'%s' no es un valor entero válido") for a form 115/300/303 package
// whose year digits are not a number.
PackageAnnouncement AnnouncePackage(const archive::TArchiveHeader& header, const std::string& packageFileName);

// "Enero" .. "Diciembre" (9 is "Setiembre"); empty outside 1..12.
std::string MonthName(int month);
// Day + " de " + month name + " del " + year, from the packed ProgramDate word.
std::string DateLabel(uint16_t programDate);
std::string VersionLabel(double version);
std::string PackageNameLabel(int32_t updateMarker, const std::string& packageFileName);

}  // namespace app
