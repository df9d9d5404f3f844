/*
 * Holds the install-code table and finds a code's row by scanning it in order, comparing each
 * row's character as an unsigned byte with the code given.
 */
#include "archive/install_codes.h"

namespace archive {

namespace {

using F = InstallTarget;
using R = InstallRule;

// Every code here is a distinct character, so at most one row matches; Generador appears under two
// codes that differ only in their rule.
constexpr InstallCodeRow kCodes[] = {
    {'P', F::Proposed, R::Always, ""},
    {'X', F::Proposed, R::Never, ""},
    {'N', F::Proposed, R::NoFileThere, ""},
    {'F', F::Proposed, R::NotCurrent, ""},
    {'I', F::Datos, R::NoFileThere, "PATHDATOS"},
    {'1', F::Balances, R::NoFileThere, "PATHBALANCES"},
    {'2', F::EstructurasMemoria, R::NoFileThere, "PATHESTRUCTURASMEMORIA"},
    {'3', F::ConfigDeposito, R::NoFileThere, "PAHTCONFIGDEPOSITO"},
    {'4', F::Generador, R::NoFileThere, "PATHGENERADOR"},
    {'5', F::NomiAsto, R::NoFileThere, "PATHNOMIASTO"},
    {'6', F::Generador, R::NotCurrent, "PATHGENERADOR"},
};

}  // namespace

const InstallCodeRow* FindInstallCode(uint8_t code) {
  for (const InstallCodeRow& row : kCodes)
    if (static_cast<uint8_t>(row.Code) == code) return &row;
  // Any byte not listed, such as 'i' or kStoredPlaceCode, ends here.
  return nullptr;
}

}  // namespace archive
