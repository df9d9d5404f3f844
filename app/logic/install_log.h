// The unattended installer's log: one line per event, each with its local date and time,
// appended in UTF-8 to the file /LOG= names (earlier runs stay above). Without a file the
// lines go nowhere. A line that cannot be written is remembered, never reported as
// written, and later lines are not attempted.
#pragma once
#include <functional>
#include <string>

#include "os/file.h"

namespace app {

class InstallLog {
 public:
  // "2013-01-21 12:00:00" for the moment of the call; tests may set their own.
  std::function<std::string()> Clock;

  InstallLog();
  // Opens Path for appending, creating it when missing. Refused (Exception) when Path is a
  // symbolic link, junction or reparse point (never followed) or a file with more than
  // one name: the log goes only to a file of its own. Every refusal's text starts "No se
  // puede escribir el registro: " and the path; EOSError (the system's text after it)
  // when the file cannot be opened.
  void Open(const std::string& path);
  // Writes a code page 1252 text as one line (line breaks inside become " / ").
  void Line(const std::string& text);
  // Closes the file; false when a line or the close failed.
  bool Close();
  bool Failed() const { return failed_; }

 private:
  os::File file_;
  bool failed_ = false;
};

}  // namespace app
