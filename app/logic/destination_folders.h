// The six folders an existing installation configures, read by the install command and
// used by the per-file install codes. Each ends with a backslash, or is empty when its
// configured value is empty.
#pragma once
#include <string>

namespace app {

struct DestinationFolderSet {
  std::string Datos;               // 1, "PATHDATOS": code "I"
  std::string Balances;            // 2, "PATHBALANCES": code "1"
  std::string EstructurasMemoria;  // 3, "PATHESTRUCTURASMEMORIA": code "2"
  std::string ConfigDeposito;      // 4, "PAHTCONFIGDEPOSITO": code "3"
  std::string Generador;           // 5, "PATHGENERADOR": codes "4" and "6"
  std::string NomiAsto;            // 6, "PATHNOMIASTO": code "5"
};

}  // namespace app
