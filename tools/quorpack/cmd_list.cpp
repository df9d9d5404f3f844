// quorpack list: every entry of the catalogue with every field, following the segments
// (each file once, with the fields of its first part).
#include <cstdio>

#include "os/text.h"
#include "tools/quorpack/arguments.h"
#include "tools/quorpack/commands.h"
#include "tools/quorpack/json.h"
#include "tools/quorpack/package_reader.h"

namespace quorpack {

namespace {

const char* const kUsage =
    "Uso: quorpack list [--json] PAQUETE\n"
    "\n"
    "Muestra todas las entradas del paquete (archivos y carpetas vacías) con todos sus\n"
    "campos. Sigue los segmentos de un paquete dividido; de un paquete sólido muestra\n"
    "las entradas del archivo interior.\n"
    "\n"
    "  --json   salida JSON en UTF-8\n";

void EntryJson(JsonWriter& json, const archive::TFileEntry& e) {
  // Each entry's fields go out in their stored order, with userTag as a one-character string even
  // when it is a control character.
  json.BeginObject()
      .Key("name")
      .String(e.Name)
      .Key("fileDate")
      .Number(e.FileDate)
      .Key("attributes")
      .Number(int64_t{e.Attributes})
      .Key("segment")
      .Number(int64_t{e.Segment})
      .Key("entryOffset")
      .Number(int64_t{e.EntryOffset})
      .Key("fileOffset")
      .Number(int64_t{e.FileOffset})
      .Key("flags")
      .Number(int64_t{e.Flags})
      .Key("size")
      .Number(int64_t{e.Size})
      .Key("storedSize")
      .Number(int64_t{e.StoredSize})
      .Key("partSize")
      .Number(int64_t{e.PartSize})
      .Key("partStoredSize")
      .Number(int64_t{e.PartStoredSize})
      .Key("userTag")
      .String(std::string(1, static_cast<char>(e.UserTag)))
      .EndObject();
}

// Columns: size, stored size, date, attributes, flags, segment, entry offset, file offset,
// stored bytes of the part, install code, name.
const char* const kHeaderFormat = "%12s %12s  %-19s  %-4s  %-3s %3s %10s %10s %10s  %-4s %s";
// The attributes and flags are printed in hex, and the format ends with the tag character and
// padding; the name is appended afterwards.
const char* const kLineFormat = "%12s %12s  %-19s  %04X  %02X  %3d %10d %10d %10d  %c    ";

std::string HeaderLine() {
  // snprintf keeps the header within the 200-byte buffer, cutting it off if the labels ran longer.
  char line[200];
  std::snprintf(line, sizeof line, kHeaderFormat, Es("Tamaño").c_str(), "Almacenado", "Fecha", "Atr.", "Ind", "Seg",
                Es("Posición").c_str(), "Despl.", "Alm.parte", Es("Cód").c_str(), "Nombre");
  return line;
}

std::string EntryLine(const archive::TFileEntry& e) {
  char line[160];
  // The attributes are masked to their low 16 bits so that they fit four hex digits. A tag below
  // 0x20 is shown as '?'.
  std::snprintf(line, sizeof line, kLineFormat, FormatCount(e.Size).c_str(), FormatCount(e.StoredSize).c_str(),
                FormatDate(e.FileDate).c_str(), static_cast<unsigned>(e.Attributes) & 0xFFFF, e.Flags, e.Segment,
                e.EntryOffset, e.FileOffset, e.PartStoredSize, e.UserTag >= 0x20 ? e.UserTag : '?');
  // The name is appended outside the 160-byte buffer, so a long name is never cut by snprintf.
  return line + e.Name;
}

}  // namespace

int RunList(const std::vector<std::string>& args, CommandIO& io) {
  return RunCommand("list", args, kUsage, io, [&] {
    CommandArguments arguments(args, {}, {"--json"});
    std::string package = PackageArgument(arguments.Positionals());
    TerminalDialogs dialogs(io.Terminal);
    PackageReader reader(package);
    AttachDialogs(reader, dialogs, io.Terminal);
    // Without oShowEmptyFolders, empty folder entries would not be enumerated.
    reader.SetOptions(reader.Options().Include(archive::oShowEmptyFolders));
    std::vector<archive::TFileEntry> entries;
    // Entries are only collected during Enumerate, and nothing is printed until Open, Enumerate
    // and Close have all succeeded.
    reader.OnEnumeration = [&entries](archive::TObject*, const archive::TFileEntry& entry) {
      entries.push_back(entry);
    };
    // Progress is used here only to check for an interruption; no bar is drawn.
    reader.OnFileProgress = [&reader](archive::TObject*, int) { StopWhenInterrupted(reader); };
    ExplainIncomplete(package, [&] {
      reader.Open();
      reader.Enumerate();
      reader.Close();
    });

    // JSON output is a single array with no totals line.
    if (arguments.Has("--json")) {
      JsonWriter json;
      json.BeginArray();
      for (const archive::TFileEntry& e : entries) EntryJson(json, e);
      json.EndArray();
      io.Out << json.Text() << '\n';
      return kExitGood;
    }
    Say(io.Out, HeaderLine());
    // The sizes are summed in int64 across all entries, folder entries included.
    int64_t size = 0, stored = 0;
    for (const archive::TFileEntry& e : entries) {
      Say(io.Out, EntryLine(e));
      size += e.Size;
      stored += e.StoredSize;
    }
    Say(io.Out, Counted(static_cast<int64_t>(entries.size()), "entrada", "entradas") + ", " +
                    Counted(size, "byte", "bytes") + ", " + FormatCount(stored) + " almacenados");
    return kExitGood;
  });
}

}  // namespace quorpack
