#include "env/utils.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "os/fs.h"

namespace env {

int ProgramMenuFolderId(int32_t platform, uint32_t majorVersion) {
  if (platform == kPlatformUnknown) return -1;
  if (platform != kPlatformNT) return kCsidlStartMenu;
  // Only major version 6 keeps the group under the all-users Programs folder; the other
  // NT versions put it straight into the all-users start menu.
  return majorVersion == 6 ? kCsidlCommonPrograms : kCsidlCommonStartMenu;
}

bool IsFileReadOnly(const std::string& path) {
  uint32_t attributes = os::GetAttributes(path);
  if (attributes & os::faNormal) return false;  // also the failure value 0xFFFFFFFF
  return (attributes & os::faReadOnly) != 0;
}

double VersionValue(uint32_t fileVersionMS) {
  return static_cast<double>(fileVersionMS >> 16) + static_cast<double>(fileVersionMS & 0xFFFF) / 100.0;
}

namespace {

// Adds one unit to the last digit of a decimal digit string, carrying to the left.
void IncrementDigits(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

}  // namespace

std::string FormatVersion(double version) {
  if (std::isnan(version)) return "NAN";
  if (std::isinf(version)) return version < 0 ? "-INF" : "INF";
  // Round on the value's 15 significant decimal digits, half away from zero, the way the
  // product line's number formatting does: 7.255 gives 7.26, not the binary 7.25.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(version));
  std::string mantissa = std::string(1, buf[0]) + std::string(buf + 2, 14);
  int exponent = std::atoi(buf + 17);
  int intCount = exponent + 1;  // digits before the decimal point
  std::string digits;           // integer digits followed by the fraction digits
  if (intCount > 0) {
    digits = mantissa;
    if (static_cast<int>(digits.size()) < intCount + 3) digits.resize(intCount + 3, '0');
  } else {
    intCount = 1;
    digits = std::string(-exponent, '0') + mantissa;  // "0" + the fraction's leading zeros
  }
  bool roundUp = digits[intCount + 2] >= '5';
  digits.resize(intCount + 2);
  if (roundUp) IncrementDigits(digits);
  intCount = static_cast<int>(digits.size()) - 2;  // one more after a carry

  // No sign for a value that rounds to zero.
  std::string text = (version < 0 && digits.find_first_not_of('0') != std::string::npos) ? "-" : "";
  for (int i = 0; i < intCount; ++i) {
    if (i > 0 && (intCount - i) % 3 == 0) text += '.';
    text += digits[i];
  }
  return text + '.' + digits.substr(intCount, 2);
}

}  // namespace env
