/*
 * Writes the unattended installer's log. Open appends to a file of its own and refuses links. Line
 * stamps each text with Clock's time, folds its line breaks and writes it as UTF-8. The first
 * failed write sets failed_, which silences every later line and makes Close return false.
 */
#include "app/logic/install_log.h"

#include <cstdio>
#include <ctime>

#include "os/errors.h"
#include "os/system.h"
#include "os/text.h"

namespace app {

namespace {

std::string LocalTime() {
  const std::time_t now = std::time(nullptr);
  const std::tm* t = std::localtime(&now);
  // localtime may return null; the line still gets a stamp of the same width.
  if (!t) return "0000-00-00 00:00:00";
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t->tm_year + 1900, t->tm_mon + 1, t->tm_mday,
                t->tm_hour, t->tm_min, t->tm_sec);
  return text;
}

// The finished texts carry two line breaks between their parts; a log line holds one line.
std::string OneLine(const std::string& text) {
  std::string line;
  bool lastWasBreak = false;
  for (char c : text) {
    const bool isBreak = c == '\r' || c == '\n';
    // A run of breaks gives one separator: "a\r\n\r\nb" becomes "a / b".
    if (isBreak && !lastWasBreak) line += " / ";
    if (!isBreak) line += c;
    lastWasBreak = isBreak;
  }
  return line;
}

}  // namespace

InstallLog::InstallLog() : Clock(LocalTime) {}

void InstallLog::Open(const std::string& path) {
  const std::string refusal = Es("No se puede escribir el registro: ") + path;
  if (!file_.OpenOwn(path, os::Access::Write, os::Share::Read, os::Disposition::OpenAlways)) {
    switch (os::LastError()) {
      case os::kErrorStoppedOnSymlink:
        throw Exception(refusal + Es(" (es un enlace simbólico o un punto de reanálisis: no se sigue)"));
      case os::kErrorTooManyLinks: throw Exception(refusal + Es(" (el archivo tiene más de un nombre: enlaces duros)"));
      default: {
        const uint32_t code = os::LastError();
        throw EOSError(refusal + " (" + os::SysErrorMessage(code) + ")", code);
      }
    }
  }
  try {
    // Appending needs the position at the end; a failed seek closes the file before rethrowing, so
    // Open never leaves it open half-set.
    file_.Seek(0, os::Whence::End);
  } catch (const Exception&) {
    file_.Close();
    throw;
  }
}

void InstallLog::Line(const std::string& text) {
  if (!file_.IsOpen() || failed_) return;
  const std::string line = os::Utf8FromCp1252(Clock() + "  " + OneLine(text)) + "\r\n";
  try {
    file_.Write(line.data(), line.size());
  } catch (const Exception&) {
    failed_ = true;
  }
}

bool InstallLog::Close() {
  if (!file_.IsOpen()) return !failed_;
  try {
    file_.Close();
  } catch (const Exception&) {
    failed_ = true;
  }
  return !failed_;
}

}  // namespace app
