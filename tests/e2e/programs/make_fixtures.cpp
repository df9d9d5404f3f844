// Makes what the end-to-end tests need inside Wine: the packages they install, built by
// the project's own writer (each a copy of the installer with an archive and its trailer
// appended, named as packages are named), the shell links of installed products, and the
// Windows read-only attribute. One run reads a description (UTF-8, one field per tab):
//
//   package  <path of the package>
//   stub     <path of the installer copied in front>
//   trailer  0                      no trailer (the archive still follows the stub)
//   program-date <packed date word> version <real>   update <marker>
//   program-day  <YYYY-MM-DD>       the date word packed by the engine's rule
//   target   <module>               key <key>        block-size <bytes>
//   solid    1                      one entry holding the inner archive of the files
//   file     <stored name> <install code or empty> <YYYY-MM-DD HH:MM:SS or empty> <source file>
//   folder   <stored name>
//   end
//   link     <target> <name without .lnk> <folder>
//   readonly <path> 0|1              the Windows read-only attribute off or on
//
// Prints one line per package written; on a failure its text, and exits with 1.
//
//   make_fixtures hold <path>        opens the file without sharing and keeps it open until
//                                    the process is ended: a file in use elsewhere
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <objbase.h>

#include "archive/writer.h"
#include "env/shortcuts.h"
#include "os/datetime.h"
#include "os/errors.h"
#include "os/fs.h"
#include "os/text.h"
#include "tests/e2e/programs/arguments.h"

namespace {

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

os::TDateTime ParseDate(const std::string& text) {
  os::DateTimeParts p;
  os::TDateTime value = 0;
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &p.Year, &p.Month, &p.Day, &p.Hour, &p.Minute, &p.Second) != 6 ||
      !os::EncodeDateTime(p, value))
    throw Exception("bad date: " + text);
  return value;
}

uint16_t PackedDay(const std::string& text) {
  int year = 0, month = 0, day = 0;
  if (std::sscanf(text.c_str(), "%d-%d-%d", &year, &month, &day) != 3) throw Exception("bad day: " + text);
  return archive::EncodeProgramDate(day, month, year);
}

struct PendingEntry {
  bool Folder = false;
  archive::EntryOptions Entry;
  std::string Source;
};

class FixturePackage {
 public:
  explicit FixturePackage(std::string path) : Path(std::move(path)) {}

  void Set(const std::vector<std::string>& f) {
    const std::string& key = f[0];
    const std::string value = f.size() > 1 ? f[1] : std::string();
    if (key == "stub")
      Options.StubPath = value;
    else if (key == "trailer")
      Options.WriteTrailer = value != "0";
    else if (key == "program-date")
      Options.ProgramDate = static_cast<uint16_t>(std::stoul(value, nullptr, 0));
    else if (key == "program-day")
      Options.ProgramDate = PackedDay(value);
    else if (key == "version")
      Options.ProgramVersion = std::stod(value);
    else if (key == "update")
      Options.UpdateMarker = std::stoi(value);
    else if (key == "target")
      Options.TargetModule = value;
    else if (key == "key")
      Options.Key = value;
    else if (key == "block-size")
      Options.BlockSize = std::stoi(value);
    else if (key == "solid")
      Options.Solid = value != "0";
    else if (key == "file" && f.size() == 5)
      Add(false, f[1], f[2], f[3], f[4]);
    else if (key == "folder")
      Add(true, value, "", "", "");
    else
      throw Exception("bad line: " + key);
  }

  void Write() {
    archive::ArchiveWriter writer(Path, Options);
    for (const PendingEntry& e : Entries) {
      if (e.Folder)
        writer.AddFolder(e.Entry);
      else
        writer.AddFile(e.Entry, e.Source);
    }
    writer.Finish();
  }

  std::string Path;

 private:
  void Add(bool folder, const std::string& name, const std::string& code, const std::string& date,
           const std::string& source) {
    PendingEntry e;
    e.Folder = folder;
    e.Entry.Name = name;
    e.Entry.UserTag = code.empty() ? 0 : static_cast<uint8_t>(code[0]);
    e.Entry.FileDate = date.empty() ? ParseDate("2013-01-21 12:00:00") : ParseDate(date);
    if (folder) e.Entry.Attributes = 0x10;
    e.Source = source;
    Entries.push_back(std::move(e));
  }

  archive::ArchiveOptions Options;
  std::vector<PendingEntry> Entries;
};

void SetReadOnly(const std::string& path, bool readOnly) {
  const uint32_t attributes = os::GetAttributes(path);
  if (attributes == os::kInvalidAttributes ||
      !os::SetAttributes(path, readOnly ? attributes | os::faReadOnly : attributes & ~uint32_t{os::faReadOnly}))
    throw Exception("cannot set the attributes of " + path);
}

int Hold(const std::string& path) {
  HANDLE file = CreateFileW(os::win32::Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  std::printf("holding\n");
  std::fflush(stdout);
  Sleep(INFINITE);
  return 0;
}

}  // namespace

int main() {
  std::vector<std::string> args = CommandLineArguments();
  if (args.size() == 3 && args[1] == "hold") return Hold(args[2]);
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: make_fixtures <description> | make_fixtures hold <file>\n");
    return 2;
  }
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  try {
    std::ifstream in(std::filesystem::path(os::win32::Wide(args[1])));
    if (!in) throw Exception("cannot read " + args[1]);
    std::unique_ptr<FixturePackage> package;
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      std::vector<std::string> f = Fields(os::Cp1252FromUtf8(line));
      if (f[0] == "package") {
        package = std::make_unique<FixturePackage>(f.at(1));
      } else if (f[0] == "end") {
        if (!package) throw Exception("end without package");
        package->Write();
        std::printf("%s\n", os::Utf8FromCp1252(package->Path).c_str());
        package.reset();
      } else if (f[0] == "link" && f.size() == 4 && !package) {
        env::CreateShellLink(f[1], f[2], f[3]);
      } else if (f[0] == "readonly" && f.size() == 3 && !package) {
        SetReadOnly(f[1], f[2] == "1");
      } else {
        if (!package) throw Exception("line outside a package: " + f[0]);
        package->Set(f);
      }
    }
  } catch (const std::exception& e) {
    std::printf("%s\n", os::Utf8FromCp1252(e.what()).c_str());
    return 1;
  }
  return 0;
}
