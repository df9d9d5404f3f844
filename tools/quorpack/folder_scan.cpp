/*
 * Walks a source folder depth-first to list what a package will store. ScanFolder resolves the
 * root and records its identity. Scan then lists each folder, sorts its entries without regard to
 * case, checks each name, and classifies it through Examine, which follows links only when allowed
 * and only to targets inside the root. Each file is appended and each folder is recursed into.
 * ScanState carries the root, the chain of folder identities being scanned (used to find loops)
 * and the growing item list; Ancestors is pushed before each recursion and popped after it. A
 * folder gets its own item only when nothing below it was added.
 */
#include "tools/quorpack/folder_scan.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "archive/messages.h"
#include "os/errors.h"
#include "os/fs.h"
#include "os/path.h"
#include "os/system.h"
#include "os/text.h"
#include "tools/quorpack/commands.h"
#include "tools/quorpack/printable.h"
#include "tools/quorpack/source_entry.h"

namespace quorpack {

namespace {

// Depth counts levels below the root, which is 0, so a folder at depth 65 is refused.
constexpr int kMaxDepth = 64;

bool ValidWindowsName(const std::string& name) {
  // Refuses an empty name, a name ending in a blank or a dot, and any name with a control
  // character or one of <>:"/\|?*.
  if (name.empty() || name.back() == ' ' || name.back() == '.') return false;
  for (unsigned char c : name)
    if (c < 0x20 || std::string("<>:\"/\\|?*").find(static_cast<char>(c)) != std::string::npos) return false;
  return true;
}

// Converts through the file-date form before making the local date time, so the result has that
// form's resolution.
os::TDateTime LocalDate(int64_t fileTimeUtc) { return os::FileDateToDateTime(os::FileTimeUtcToFileDate(fileTimeUtc)); }

// A name code page 1252 cannot hold would be stored with '?' in place of its characters:
// refused, naming the file as it is on disk.
void RefuseOutsideCp1252(const std::string& folder, const os::FindData& entry) {
  const char32_t c = os::FirstCharacterOutsideCp1252(entry.SystemName);
  if (c == 0) return;
  // The message is UTF-8: the folder part is converted from code page 1252, and the name is kept
  // as the system spells it.
  throw SystemTextError{os::Utf8FromCp1252(Printable(ShownPath(folder + "\\"))) + PrintableUtf8(entry.SystemName) +
                        ": " +
                        os::Utf8FromCp1252(Es("el nombre tiene ") + CharacterName(c) +
                                           Es(", que falta en la página de códigos 1252 de los paquetes"))};
}

[[noreturn]] void Refuse(const char* format, const std::string& name) {
  throw Exception(archive::FormatText(Es(format), {name}));
}

// Whether Path (resolved) is Root (resolved) or lies below it.
bool Inside(const std::string& path, const std::string& root) {
  // Compares case-folded paths. The root gets a trailing backslash so that "C:\src" does not
  // contain "C:\src2\x". The first test accepts the root itself, which has no trailing backslash.
  const std::string p = os::CaseFoldedName(path), r = os::AddBackslash(os::CaseFoldedName(root));
  return p + "\\" == r || p.compare(0, r.size(), r) == 0;
}

struct ScanState {
  bool FollowLinks = false;
  std::string Root;                         // the source folder, every link resolved
  std::vector<os::FileIdentity> Ancestors;  // the folders being scanned, the root first
  std::vector<SourceItem> Items;
};

// What Path is and where it is read from: a link (with FollowLinks) is taken as its target,
// which must be a file or a folder inside the source folder.
SourceEntry Examine(const std::string& path, const std::string& name, const ScanState& state) {
  SourceEntry entry = InspectSourceEntry(path);
  switch (entry.Kind) {
    // Refuse never returns, so the Missing and Other cases need no break. Files and folders are
    // read from their own path.
    case SourceKind::Missing: Refuse("No se puede leer: \"%s\"", name);
    case SourceKind::Other:
      Refuse("No es un archivo ni una carpeta: \"%s\" (un dispositivo, una tubería o un socket)", name);
    case SourceKind::File:
    case SourceKind::Folder: entry.Target = path; return entry;
    case SourceKind::Link: break;
  }
  // The link checks run in order: not followed, broken or looping target, target outside the root,
  // then target neither a file nor a folder. The first check that fails is the one reported.
  if (!state.FollowLinks) Refuse("Enlace en la carpeta: \"%s\" (no se sigue sin --follow-links)", name);
  if (entry.TargetKind == SourceKind::Missing) Refuse("Enlace roto o en bucle: \"%s\"", name);
  if (!Inside(entry.Target, state.Root)) Refuse("Enlace que lleva fuera de la carpeta: \"%s\"", name);
  if (entry.TargetKind != SourceKind::File && entry.TargetKind != SourceKind::Folder)
    Refuse("Enlace a algo que no es un archivo ni una carpeta: \"%s\"", name);
  // From here on the link counts as its target's kind, and Target is the path to read.
  entry.Kind = entry.TargetKind;
  return entry;
}

void Scan(const std::string& folder, const std::string& stored, int depth, ScanState& state) {
  if (depth > kMaxDepth) throw Exception(archive::FormatText(Es("Demasiados niveles de carpetas en \"%s\""), {folder}));
  std::vector<os::FindData> entries;
  {
    os::Finder finder(folder + "\\*");
    os::FindData found;
    while (finder.Next(found)) entries.push_back(found);
    // When Next returns false, the reason is in LastError. Only "no more files" and "file not
    // found" (an empty folder) end the listing normally; any other code raises a system error
    // naming the folder.
    uint32_t end = os::LastError();
    if (end != os::kErrorNoMoreFiles && end != os::kErrorFileNotFound) os::RaiseOsError(end, folder);
  }
  // Sorts by upper-cased name and breaks ties by the exact bytes, so names that differ only in
  // case end up next to each other. The duplicate check below relies on that.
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
    // Comparing with the previous entry alone finds every case-only duplicate, because the sort
    // made them neighbours.
    if (i > 0 && os::UpperLocale(entries[i - 1].Name) == os::UpperLocale(e.Name))
      throw Exception(archive::FormatText(Es("Dos nombres que solo difieren en mayúsculas: \"%s\""), {name}));
    const SourceEntry what = Examine(folder + "\\" + e.Name, name, state);
    SourceItem item;
    item.StoredName = name;
    item.Path = what.Target;
    item.Identity = what.Identity;
    item.Folder = what.Kind == SourceKind::Folder;
    // The directory attribute is set or cleared to match what the entry resolved to, so a followed
    // link to a folder is stored as a folder and a link to a file is not.
    item.Attributes = item.Folder ? (e.Attributes | os::faDirectory) : (e.Attributes & ~os::faDirectory);
    item.FileDate = LocalDate(e.LastWriteUtc);
    item.Size = item.Folder ? 0 : e.Size;
    if (!item.Folder) {
      state.Items.push_back(item);
      continue;
    }
    // A folder whose identity is already on the chain being scanned would recurse forever; this
    // finds the loops that followed links make.
    for (const os::FileIdentity& above : state.Ancestors)
      if (above == what.Identity) Refuse("Enlace que forma un bucle: \"%s\"", name);
    state.Ancestors.push_back(what.Identity);
    size_t before = state.Items.size();
    // Recurses into the resolved path but keeps the stored name, so a followed link's contents are
    // stored under the link's own name.
    Scan(item.Path, name, depth + 1, state);
    state.Ancestors.pop_back();
    if (state.Items.size() == before) state.Items.push_back(item);  // an empty folder keeps its entry
  }
}

}  // namespace

std::vector<SourceItem> ScanFolder(const std::string& root, bool followLinks) {
  std::string folder = root;
  while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  ScanState state;
  state.FollowLinks = followLinks;
  state.Root = ResolvedSourcePath(folder);
  const SourceEntry top = InspectSourceEntry(state.Root);
  // Both checks must pass: the path as given must be a directory, and the resolved path must be a
  // folder. The message names Root as the caller wrote it.
  if (!os::DirectoryExists(folder) || top.Kind != SourceKind::Folder)
    throw Exception(archive::FormatText(Es("No existe la carpeta \"%s\""), {root}));
  // The root's identity starts the chain, so a link back to the root counts as a loop.
  state.Ancestors.push_back(top.Identity);
  Scan(folder, std::string(), 0, state);
  return std::move(state.Items);
}

}  // namespace quorpack
