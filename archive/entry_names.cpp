#include "archive/entry_names.h"

#include <cstring>

#include "os/path.h"
#include "os/text.h"

namespace archive {

namespace {

// Characters no Windows file name holds ('\' separates, ':' is allowed after a drive
// letter only). '/' is a separator for Windows, never part of a stored name.
bool IsForbiddenCharacter(unsigned char c) { return c < 0x20 || std::strchr("<>\"/|?*", c) != nullptr; }

// "X:\" at the start: the drive rule's form. Any other ':' names a stream or a
// drive-relative path.
bool ColonsAllowed(const std::string& name) {
  size_t colon = name.find(':');
  if (colon == std::string::npos) return true;
  const char letter = name[0];
  bool drive = colon == 1 && ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) &&
               name.size() > 2 && name[2] == '\\';
  return drive && name.find(':', 2) == std::string::npos;
}

// The device names Windows reserves in every folder, with or without an extension and
// with trailing blanks ("nul.txt", "aux .log"); the superscript digits count as digits.
bool IsDeviceName(const std::string& component) {
  std::string stem = component.substr(0, component.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  stem = os::UpperAscii(stem);
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" || stem == "CONOUT$")
    return true;
  if (stem.size() != 4 || (stem.compare(0, 3, "COM") != 0 && stem.compare(0, 3, "LPT") != 0)) return false;
  const unsigned char digit = static_cast<unsigned char>(stem[3]);
  return (digit >= '0' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;  // ¹ ² ³
}

}  // namespace

bool IsWritableEntryName(const std::string& name) {
  for (unsigned char c : name)
    if (IsForbiddenCharacter(c)) return false;
  if (!ColonsAllowed(name)) return false;
  for (const std::string& component : os::PathComponents(name))
    if (os::IsDotsAndBlanksOnly(component) || IsDeviceName(component)) return false;
  return true;
}

}  // namespace archive
