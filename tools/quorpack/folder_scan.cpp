#include "tools/quorpack/folder_scan.h"

#include <algorithm>

#include "archive/messages.h"
#include "os/errors.h"
#include "os/fs.h"
#include "os/path.h"
#include "os/system.h"
#include "os/text.h"
#include "tools/quorpack/commands.h"
#include "tools/quorpack/printable.h"

namespace {

constexpr int kMaxDepth = 64;

bool ValidWindowsName(const std::string& name) {
  if (name.empty() || name.back() == ' ' || name.back() == '.') return false;
  for (unsigned char c : name)
    if (c < 0x20 || std::string("<>:\"/\\|?*").find(static_cast<char>(c)) != std::string::npos) return false;
  return true;
}

os::TDateTime LocalDate(int64_t fileTimeUtc) { return os::FileDateToDateTime(os::FileTimeUtcToFileDate(fileTimeUtc)); }

// A name code page 1252 cannot hold would be stored with '?' in place of its characters:
// refused, naming the file as it is on disk.
void RefuseOutsideCp1252(const std::string& folder, const os::FindData& entry) {
  const char32_t c = os::FirstCharacterOutsideCp1252(entry.SystemName);
  if (c == 0) return;
  throw SystemTextError{os::Utf8FromCp1252(Printable(ShownPath(folder + "\\"))) + PrintableUtf8(entry.SystemName) +
                        ": " +
                        os::Utf8FromCp1252(Es("el nombre tiene ") + CharacterName(c) +
                                           Es(", que falta en la página de códigos 1252 de los paquetes"))};
}

void Scan(const std::string& folder, const std::string& stored, int depth, std::vector<SourceItem>& items) {
  if (depth > kMaxDepth) throw Exception(archive::FormatText(Es("Demasiados niveles de carpetas en \"%s\""), {folder}));
  std::vector<os::FindData> entries;
  {
    os::Finder finder(folder + "\\*");
    os::FindData found;
    while (finder.Next(found)) entries.push_back(found);
    uint32_t end = os::LastError();
    if (end != os::kErrorNoMoreFiles && end != os::kErrorFileNotFound) os::RaiseOsError(end, folder);
  }
  std::sort(entries.begin(), entries.end(), [](const os::FindData& a, const os::FindData& b) {
    std::string ua = os::UpperLocale(a.Name), ub = os::UpperLocale(b.Name);
    return ua != ub ? ua < ub : a.Name < b.Name;
  });
  for (size_t i = 0; i < entries.size(); ++i) {
    const os::FindData& e = entries[i];
    RefuseOutsideCp1252(folder, e);
    std::string name = stored.empty() ? e.Name : stored + "\\" + e.Name;
    if (!ValidWindowsName(e.Name))
      throw Exception(archive::FormatText(Es("Nombre no válido en Windows: \"%s\""), {name}));
    if (i > 0 && os::UpperLocale(entries[i - 1].Name) == os::UpperLocale(e.Name))
      throw Exception(archive::FormatText(Es("Dos nombres que solo difieren en mayúsculas: \"%s\""), {name}));
    SourceItem item;
    item.StoredName = name;
    item.Path = folder + "\\" + e.Name;
    item.Folder = (e.Attributes & os::faDirectory) != 0;
    item.Attributes = e.Attributes;
    item.FileDate = LocalDate(e.LastWriteUtc);
    item.Size = item.Folder ? 0 : e.Size;
    if (!item.Folder) {
      items.push_back(item);
      continue;
    }
    size_t before = items.size();
    Scan(item.Path, name, depth + 1, items);
    if (items.size() == before) items.push_back(item);  // an empty folder keeps its entry
  }
}

}  // namespace

std::vector<SourceItem> ScanFolder(const std::string& root) {
  std::string folder = root;
  while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  if (!os::DirectoryExists(folder)) throw Exception(archive::FormatText(Es("No existe la carpeta \"%s\""), {root}));
  std::vector<SourceItem> items;
  Scan(folder, std::string(), 0, items);
  return items;
}
