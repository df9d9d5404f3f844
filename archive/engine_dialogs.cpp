/*
 * Formats what the overwrite and error dialogs show: a file's size with dot thousands separators
 * followed by its date and time, and a long path cut down to fit a dialog label.
 */
#include "archive/engine_dialogs.h"

#include <vector>

#include <cstdio>

#include "os/datetime.h"
#include "os/path.h"

namespace archive {

namespace {
constexpr size_t kShortPath = 50;

std::string WithThousands(int64_t value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  std::string out;
  // A dot goes before each digit that starts a group of three counted from the right: 1234567
  // gives "1.234.567".
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}
}  // namespace

std::string DialogSizeAndDate(int64_t size, TDateTime date) {
  os::DateTimeParts p;
  char when[48] = "";
  // A date that cannot be decoded leaves the time part empty, so the text ends after the two
  // blanks.
  if (os::DecodeDateTime(date, p))
    std::snprintf(when, sizeof when, "%02d/%02d/%04d %02d:%02d:%02d", p.Day, p.Month, p.Year, p.Hour, p.Minute,
                  p.Second);
  return WithThousands(size) + " bytes  " + when;
}

std::string ShortenDialogPath(const std::string& path) {
  if (path.size() < kShortPath) return path;
  std::string name = os::ExtractFileName(path);
  // A file name too long by itself is cut to 47 characters plus "...", exactly 50.
  if (name.size() > kShortPath) return name.substr(0, 47) + "...";
  // The drive is taken from the folder part, so a share name that runs into the file
  // name (\\server\name) never reaches past the folders.
  const std::string folderPart = os::ExtractFilePath(path);
  std::string drive = os::ExtractFileDrive(folderPart);
  if (!drive.empty() && drive.back() == '\\') drive.pop_back();
  std::string folders = folderPart.substr(drive.size());
  if (!drive.empty()) drive += '\\';
  std::vector<std::string> levels;
  size_t start = 0;
  while (start < folders.size()) {
    size_t end = folders.find('\\', start);
    if (end == std::string::npos) end = folders.size();
    if (end > start) levels.push_back(folders.substr(start, end - start));
    start = end + 1;
  }
  std::string last = drive + "...\\" + name;
  if (levels.size() <= 1) return last;
  const std::string& first = levels.front();
  const std::string& lastFolder = levels.back();
  // Tried from the most kept to the least: with folders a, b, c this gives "a\...\c\name", then
  // "...\c\name", then "a\...\name"; the first under 50 characters wins.
  const std::string candidates[] = {
      drive + first + "\\...\\" + lastFolder + "\\" + name,
      drive + "...\\" + lastFolder + "\\" + name,
      drive + first + "\\...\\" + name,
  };
  for (const std::string& candidate : candidates)
    if (candidate.size() < kShortPath) return candidate;
  return last;
}

}  // namespace archive
