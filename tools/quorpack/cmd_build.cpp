// quorpack build: a package from a folder — the installer stub, the archive of the
// folder's files (header fields and install codes from the manifest) and the trailer.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>

#include "archive/extractor.h"
#include "archive/trailer.h"
#include "archive/writer.h"
#include "os/file.h"
#include "os/folder.h"
#include "os/fs.h"
#include "os/system.h"
#include "os/text.h"
#include "tools/quorpack/commands.h"
#include "tools/quorpack/folder_scan.h"
#include "tools/quorpack/interrupt.h"
#include "tools/quorpack/manifest.h"
#include "tools/quorpack/progress_bar.h"
#include "tools/quorpack/segment_files.h"

namespace quorpack {

namespace {

const char* const kUsage =
    "Uso: quorpack build --stub EXE --out PAQUETE [--manifest ARCHIVO]\n"
    "                    [--key CLAVE | --ask-key] [--segment-size N] [--solid]\n"
    "                    [--threads N] [--best] [--force] [--follow-links] CARPETA\n"
    "\n"
    "Construye un paquete: el programa de instalación EXE seguido del archivo con todo el\n"
    "contenido de CARPETA (archivos y carpetas vacías, con sus fechas y atributos) y del\n"
    "tráiler que lo localiza. Cada bloque de 64 KB se comprime (un flujo zlib, escrito por\n"
    "libdeflate al nivel 12, o por zopfli con --best cuando así ocupa menos), o se guarda\n"
    "tal cual cuando comprimir no lo reduce. El paquete y sus segmentos se escriben con\n"
    "nombres temporales y reciben los suyos al terminar: una construcción fallida o\n"
    "interrumpida deja el paquete anterior como estaba.\n"
    "\n"
    "Para firmar el paquete: primero se construye y después se firma el paquete\n"
    "terminado (signtool, osslsigncode). La firma añade la tabla de certificados al\n"
    "final y el programa de instalación encuentra el tráiler delante de ella; el\n"
    "archivo entero queda cubierto por la firma. Firmar el programa EXE antes de\n"
    "construir no sirve: la firma no cubriría el archivo añadido.\n"
    "\n"
    "  --stub EXE          programa de instalación al que se añade el archivo\n"
    "  -o, --out PAQUETE   paquete a crear, con extensión .EXE (se reemplaza si existe;\n"
    "                      su carpeta se crea si falta)\n"
    "  --manifest ARCHIVO  datos de la cabecera y códigos de instalación (ver README)\n"
    "  --key CLAVE         cifra las entradas con CLAVE (de 10 a 65 caracteres)\n"
    "  --ask-key           pide la clave en el terminal, dos veces\n"
    "  --segment-size N    divide el archivo en segmentos de N bytes como máximo, de 128K\n"
    "                      a 2047M (sufijos K y M: 1024 y 1048576 bytes). N cuenta el\n"
    "                      archivo de cada segmento con su cabecera; en el primero no\n"
    "                      cuentan el programa de instalación ni el tráiler. El segmento\n"
    "                      2 de RURAR-1005.EXE es RURAR.001\n"
    "  --solid             paquete sólido: una sola entrada con el archivo interior completo\n"
    "  --threads N         hilos de compresión, de 1 a 16 (por omisión 2)\n"
    "  --best              compresión más fuerte: cada bloque se comprime también con\n"
    "                      zopfli y se guarda el flujo más corto. El paquete ocupa algo\n"
    "                      menos y la construcción tarda decenas de veces más\n"
    "  --force             sobrescribe archivos RURAR.001... que no son segmentos del\n"
    "                      paquete que se reemplaza (de otro RURAR-nnnn.EXE)\n"
    "  --follow-links      sigue los enlaces de CARPETA que llevan a un archivo o a una\n"
    "                      carpeta dentro de ella. Sin esta opción un enlace se rechaza,\n"
    "                      y siempre un enlace que sale de CARPETA, uno roto o en bucle y\n"
    "                      un dispositivo, una tubería o un socket\n";

// A manifest larger than this, 1 MiB, is refused before its text is read.
constexpr int64_t kMaxManifestSize = 1 << 20;
constexpr int kMaxThreads = 16;
// The smallest accepted --segment-size, 128 KiB; the upper bound, INT32_MAX, is given where the
// option is parsed.
constexpr int64_t kMinSegmentSize = 128 * 1024;
// Key length bounds, both inclusive, enforced by CheckKey.
constexpr size_t kMinKeyLength = 10, kMaxKeyLength = 65;
constexpr long long kLastEpochSecond = 4354819199LL;  // 2107-12-31 23:59:59 UTC

// Breaks a time into UTC calendar fields with the platform's reentrant call; returns false when
// the time cannot be converted.
bool GmTime(std::time_t when, std::tm& parts) {
#ifdef _WIN32
  return gmtime_s(&parts, &when) == 0;
#else
  return gmtime_r(&when, &parts) != nullptr;
#endif
}

// The same as GmTime, but in local time.
bool LocalTime(std::time_t when, std::tm& parts) {
#ifdef _WIN32
  return localtime_s(&parts, &when) == 0;
#else
  return localtime_r(&when, &parts) != nullptr;
#endif
}

// A file read for the writer that reports every read to the progress display.
class ProgressSource : public archive::DataSource {
 public:
  // Opens the file the scan saw as Item: never through a link, and only when it is still
  // that file (a name swapped since for a link or another file is refused).
  ProgressSource(const SourceItem& item, std::function<void(size_t)> onRead) : onRead_(std::move(onRead)) {
    // Opened without following links, and with writers denied while the build reads it.
    if (!file_.OpenNoFollow(item.Path, os::Access::Read, os::Share::DenyWrite, os::Disposition::OpenExisting))
      os::RaiseLastOsError(item.Path);
    os::FileIdentity identity;
    if (!file_.GetIdentity(identity)) os::RaiseLastOsError(item.Path);
    // The identity the scan recorded must match the one of the open handle, so a file replaced
    // after the scan is refused under its stored name.
    if (!(identity == item.Identity))
      throw Exception(
          archive::FormatText(Es("Ha cambiado mientras se construía el paquete: \"%s\""), {item.StoredName}));
  }
  int64_t Size() override { return file_.Size(); }
  size_t Read(uint8_t* buffer, size_t count) override {
    // Checked before each read, so an interruption stops the build even in the middle of a large
    // file.
    if (Interrupted()) Abort();
    size_t n = file_.Read(buffer, count);
    // The callback gets the count actually read, including zero at the end of the file.
    onRead_(n);
    return n;
  }

 private:
  os::File file_;
  std::function<void(size_t)> onRead_;
};

std::string ReadTextFile(const std::string& path) {
  os::File file;
  if (!file.Open(path, os::Access::Read, os::Share::DenyWrite, os::Disposition::OpenExisting))
    os::RaiseLastOsError(path);
  int64_t size = file.Size();
  // Only the size at opening is checked; the text is then read in one piece of exactly that size.
  if (size > kMaxManifestSize) throw Exception(Es("El manifiesto es demasiado grande: ") + path);
  std::string text(static_cast<size_t>(size), '\0');
  file.ReadExact(text.data(), text.size());
  return text;
}

// A whole number from Low to High, with the suffixes K and M when Units; Range says
// which values are accepted.
int64_t ParseCount(const std::string& option, const std::string& text, int64_t low, int64_t high, bool units,
                   const std::string& range) {
  char* end = nullptr;
  // Trace for "512K" with units: strtoll gives 512 and leaves "K", so the scale is 1024. The
  // bounds become (131072+1023)/1024 = 128 and INT32_MAX/1024 = 2097151, so 524288 is returned.
  // "100K" falls below 128 and is refused.
  long long value = std::strtoll(text.c_str(), &end, 10);
  std::string unit = end ? end : "";
  int64_t scale = 1;
  // Any other trailing text is rejected by forcing the value below Low. That covers a suffix when
  // units are off, a decimal point, and a word with no digits.
  if (units && (unit == "K" || unit == "k"))
    scale = 1024;
  else if (units && (unit == "M" || unit == "m"))
    scale = 1024 * 1024;
  else if (!unit.empty())
    value = low - 1;
  // Low is rounded up and High down by the scale, so value * scale always lies between Low and
  // High and cannot overflow. A number that strtoll clamps fails the same test.
  if (text.empty() || value < (low + scale - 1) / scale || value > high / scale)
    throw BadUsage{Es("valor no válido para ") + option + ": " + text + " (" + range + ")"};
  return value * scale;
}

// The stub must be a Windows program without a package of its own.
void CheckStub(const std::string& stub) {
  os::File file;
  if (!file.Open(stub, os::Access::Read, os::Share::DenyWrite, os::Disposition::OpenExisting))
    os::RaiseLastOsError(stub);
  char magic[2] = {};
  // Only the first two bytes are checked, for the "MZ" signature.
  if (file.Read(magic, 2) != 2 || magic[0] != 'M' || magic[1] != 'Z')
    throw Exception(Es("El programa de instalación no es un ejecutable de Windows: \"") + stub + "\"");
  // The file is closed before ReadArchiveOffset opens the stub again by its path. A non-zero
  // offset means an archive is already appended.
  file.Close();
  if (archive::ReadArchiveOffset(stub) != 0)
    throw Exception(Es("El programa de instalación ya lleva un paquete: \"") + stub + "\"");
}

void CheckOutsideFolder(const std::string& out, const std::string& folder) {
  // Both paths are expanded and upper-cased, so differences of case and relative forms compare
  // alike.
  std::string outPath = os::UpperLocale(os::ExpandFileName(out));
  std::string root = os::UpperLocale(os::ExpandFileName(folder));
  // The added backslash keeps a sibling with a longer name out. For folder "C:\Datos",
  // "C:\DATOS2\P.EXE" passes, while "c:\datos\sub\p.exe" is refused.
  if (root.empty() || root.back() != '\\') root += '\\';
  if (outPath.rfind(root, 0) == 0) throw BadUsage{Es("el paquete no puede estar dentro de la carpeta")};
}

// The package's day when the manifest gives none: SOURCE_DATE_EPOCH (seconds since
// 1970 in UTC, as reproducible builds set it), else today.
void BuildDay(int& day, int& month, int& year) {
  std::time_t when = std::time(nullptr);
  std::tm parts{};
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  // An empty variable counts as unset.
  if (epoch && *epoch) {
    char* end = nullptr;
    // errno is cleared first so that an overflow reported by strtoll can be detected, and the
    // digits must fill the whole value.
    errno = 0;
    const long long seconds = std::strtoll(epoch, &end, 10);
    if (*end != '\0' || errno != 0 || seconds < 0 || seconds > kLastEpochSecond)
      throw BadUsage{Es("SOURCE_DATE_EPOCH no es un número de segundos válido: ") + epoch};
    when = static_cast<std::time_t>(seconds);
    // The epoch is converted in UTC, so the same value gives the same day on every machine;
    // without it the local day is used.
    if (!GmTime(when, parts)) throw BadUsage{Es("SOURCE_DATE_EPOCH fuera de rango: ") + epoch};
  } else if (!LocalTime(when, parts)) {
    throw Exception(Es("No se puede leer la fecha del sistema"));
  }
  day = parts.tm_mday;
  month = parts.tm_mon + 1;
  year = parts.tm_year + 1900;
  // This also applies to a day taken from the clock or the variable, so a date the archive cannot
  // hold stops the build as a usage error.
  if (year < archive::kFirstProgramYear || year > archive::kLastProgramYear)
    throw BadUsage{Es("la fecha del paquete cae fuera de 1980-2107: indíquela en el manifiesto (date)")};
}

void ApplyManifest(const PackageManifest& m, archive::ArchiveOptions& options) {
  int day = m.Day, month = m.Month, year = m.Year;
  // A manifest date is used as given; the day is computed only when the manifest has none.
  if (!m.DateGiven) BuildDay(day, month, year);
  options.ProgramCode = m.ProgramCode;
  options.ProgramVersion = m.ProgramVersion;
  options.UpdateMarker = m.UpdateMarker;
  // The same day feeds both the program date and the package date, the latter at midnight.
  options.ProgramDate = archive::EncodeProgramDate(day, month, year);
  options.PackageCode = m.PackageCode;
  options.TargetModule = m.TargetModule;
  options.Comment = m.Comment;
  os::EncodeDateTime(os::DateTimeParts{year, month, day, 0, 0, 0, 0}, options.PackageDate);
  // Shared by the segments of one archive: the manifest's, else derived from the content,
  // so that the same folder, manifest and date build the same bytes.
  options.ArchiveId = m.ArchiveId;
  // An ArchiveId of zero in the manifest asks for a derived one.
  options.DeriveArchiveId = m.ArchiveId == 0;
}

std::string AskNewKey(TerminalDevice& terminal) {
  // Without an interactive terminal there is no way to ask, so this is a usage error raised before
  // anything is written.
  if (!terminal.Interactive()) throw BadUsage{Es("--ask-key necesita un terminal")};
  TerminalDialogs dialogs(terminal);
  // The extractor's own key prompt is reused through terminal dialogs, so a new key obeys the same
  // rules as at extraction.
  archive::TExtractor asker;
  asker.SetDialogs(&dialogs);
  return asker.EnterCryptKey();  // the component's rules: 10 characters, typed twice
}

// Everything the build needs, gathered and checked by ReadRequest before the folder is scanned.
struct BuildRequest {
  std::string Folder, Out;
  bool AskKey = false;  // --ask-key: asked once the folder has been read
  bool Force = false;
  bool FollowLinks = false;
  PackageManifest Manifest;
  archive::ArchiveOptions Options;
};

// A key the component would refuse, refused as a usage error (no build starts).
void CheckKey(const std::string& key) {
  if (key.size() < kMinKeyLength || key.size() > kMaxKeyLength)
    throw BadUsage{Es("la clave de --key tiene al menos ") + std::to_string(kMinKeyLength) +
                   Es(" caracteres y como máximo ") + std::to_string(kMaxKeyLength)};
}

// The command line, the manifest and the stub, checked before anything is written.
BuildRequest ReadRequest(const std::vector<std::string>& args) {
  // The two sets decide which words take a value and which are flags; any other word starting with
  // '-' is refused there.
  CommandArguments arguments(args, {"--stub", "--out", "--manifest", "--key", "--segment-size", "--threads"},
                             {"--ask-key", "--solid", "--force", "--best", "--follow-links"});
  const auto& positionals = arguments.Positionals();
  // With more than one positional, the second one is named as the extra word.
  if (positionals.size() != 1)
    throw BadUsage{positionals.empty() ? Es("falta la carpeta") : Es("sobra: ") + positionals[1]};
  BuildRequest request;
  request.Folder = positionals[0];
  request.Out = arguments.Value("--out");
  const std::string stub = arguments.Value("--stub");
  if (stub.empty()) throw BadUsage{Es("falta --stub EXE")};
  if (request.Out.empty()) throw BadUsage{Es("falta --out PAQUETE")};
  if (!archive::HasExeExtension(request.Out))
    throw BadUsage{Es("el paquete lleva la extensión .EXE (el instalador solo busca su archivo en un .EXE)")};
  // The key, segment size and thread checks all run before the manifest or stub is opened, so a
  // plain usage mistake is reported without touching any file.
  if (arguments.Has("--key") && arguments.Has("--ask-key")) throw BadUsage{Es("--key o --ask-key, no ambas")};
  if (arguments.Has("--key")) CheckKey(arguments.Value("--key"));

  archive::ArchiveOptions& options = request.Options;
  if (arguments.Has("--segment-size"))
    options.SegmentSize = ParseCount("--segment-size", arguments.Value("--segment-size"), kMinSegmentSize, INT32_MAX,
                                     true, Es("de 128K a 2147483647 bytes"));
  // Two compression workers unless --threads gives a number from 1 to 16.
  options.Workers = 2;
  if (arguments.Has("--threads"))
    options.Workers =
        static_cast<int>(ParseCount("--threads", arguments.Value("--threads"), 1, kMaxThreads, false, Es("de 1 a 16")));
  options.Solid = arguments.Has("--solid");
  options.Zopfli = arguments.Has("--best");
  if (arguments.Has("--manifest")) request.Manifest = ParseManifest(ReadTextFile(arguments.Value("--manifest")));
  // Applied even without --manifest: a default manifest still fills the header fields and picks
  // the day.
  ApplyManifest(request.Manifest, options);
  options.StubPath = stub;
  CheckStub(stub);
  CheckOutsideFolder(request.Out, request.Folder);
  // Empty when --key is absent; with --ask-key, RunBuild fills the key later, after the scan.
  options.Key = arguments.Value("--key");
  request.AskKey = arguments.Has("--ask-key");
  request.Force = arguments.Has("--force");
  request.FollowLinks = arguments.Has("--follow-links");
  return request;
}

// A segment must hold the header, any one entry and its largest block: a smaller size is
// refused before anything is written.
void CheckSegmentSize(const BuildRequest& request, const std::vector<SourceItem>& items) {
  const archive::ArchiveOptions& options = request.Options;
  // Zero means no segmenting, so there is no limit to check.
  if (options.SegmentSize == 0) return;
  size_t longestName = options.SolidEntryName.size();
  // Each stored name counts with one byte more, and the solid entry's name sets the floor.
  for (const SourceItem& item : items) longestName = std::max(longestName, item.StoredName.size() + 1);
  // The sum is the header with its comment, one entry with the longest name, one block header, and
  // the capacity of a block of the configured size.
  const int64_t needed = static_cast<int64_t>(archive::kHeaderFixedSize + options.Comment.size() +
                                              archive::kEntryFixedSize + longestName + archive::kBlockHeaderSize) +
                         archive::BlockCapacity(options.BlockSize);
  if (options.SegmentSize < needed)
    throw BadUsage{Es("--segment-size: estos archivos necesitan segmentos de al menos ") + std::to_string(needed) +
                   " bytes"};
}

// The stored paths as the manifest sees them (folders with their backslash).
std::vector<std::string> StoredPaths(const std::vector<SourceItem>& items) {
  std::vector<std::string> paths;
  // Folders get a trailing backslash, the same form WritePackage uses to look up each entry's
  // code.
  for (const SourceItem& item : items) paths.push_back(item.Folder ? item.StoredName + "\\" : item.StoredName);
  return paths;
}

// Writes the package; returns its files (the first one first).
std::vector<std::string> WritePackage(const BuildRequest& request, const std::vector<SourceItem>& items, int64_t total,
                                      ConsoleProgressBar& bar) {
  int64_t done = 0;
  // Shows the percentage of bytes read so far; with nothing to read (only folders or empty files)
  // it shows 100.
  auto show = [&](const std::string& label) { bar.Show(total ? static_cast<int>(done * 100 / total) : 100, label); };
  // Each file is opened while the one before it ends, so that the writer reads and
  // encodes ahead across the end of a file.
  auto open = [&](size_t from) -> std::unique_ptr<ProgressSource> {
    while (from < items.size() && items[from].Folder) ++from;
    // Returns null once no file is left, which tells the writer there is nothing to read ahead.
    if (from == items.size()) return nullptr;
    const std::string& label = items[from].StoredName;
    // The label is copied into the callback, which outlives this call; done is captured by
    // reference, so every source adds to one shared count.
    return std::make_unique<ProgressSource>(items[from], [&, label](size_t n) {
      done += static_cast<int64_t>(n);
      show(label);
    });
  };
  archive::ArchiveWriter writer(request.Out, request.Options);
  // The first file is opened before the loop so that it is ready to be moved in at the first
  // non-folder entry.
  std::unique_ptr<ProgressSource> upcoming = open(0);
  for (size_t i = 0; i < items.size(); ++i) {
    // An interruption between entries stops the build before the next entry is written.
    if (Interrupted()) Abort();
    const SourceItem& item = items[i];
    archive::EntryOptions entry;
    entry.Name = item.StoredName;
    entry.FileDate = item.FileDate;
    entry.Attributes = static_cast<int32_t>(item.Attributes);
    // The code the manifest gives for this path, with folders looked up including their backslash.
    entry.UserTag =
        static_cast<uint8_t>(request.Manifest.CodeFor(item.Folder ? item.StoredName + "\\" : item.StoredName));
    show(item.StoredName);
    if (item.Folder) {
      writer.AddFolder(entry);
      continue;
    }
    std::unique_ptr<ProgressSource> source = std::move(upcoming);
    // The next file is opened before the current one is written, so the writer can start reading
    // it while finishing this one.
    upcoming = open(i + 1);
    writer.AddSource(entry, *source, upcoming.get());
  }
  // Finish completes the archive, after which SegmentFiles lists every file written.
  writer.Finish();
  return writer.SegmentFiles();
}

void ReportPackage(std::ostream& out, const BuildRequest& request, size_t entries, int64_t total,
                   const std::vector<std::string>& files, const std::vector<std::string>& removed) {
  Say(out, Es("Paquete creado: ") + ShownPath(request.Out) + " (" +
               Counted(static_cast<int64_t>(entries), "entrada", "entradas") + ", " +
               Counted(total, "byte de datos", "bytes de datos") + ")");
  for (const std::string& file : files) {
    os::File opened;
    // A file that cannot be opened is shown with size -1.
    int64_t size =
        opened.Open(file, os::Access::Read, os::Share::ReadWrite, os::Disposition::OpenExisting) ? opened.Size() : -1;
    Say(out, "  " + ShownPath(file) + ": " + FormatCount(size) + " bytes");
  }
  // Only the first and last removed names are shown, for example "RURAR.003 a RURAR.005".
  if (!removed.empty())
    Say(out, Es("Eliminados los segmentos que sobraban del paquete anterior: ") + ShownPath(removed.front()) +
                 (removed.size() > 1 ? Es(" a ") + ShownPath(removed.back()) : std::string()));
}

}  // namespace

int RunBuild(const std::vector<std::string>& args, CommandIO& io) {
  // The steps below must run in this order: every check and the scan come before the first write.
  return RunCommand("build", args, kUsage, io, [&] {
    BuildRequest request = ReadRequest(args);
    const std::vector<SourceItem> items = ScanFolder(request.Folder, request.FollowLinks);
    // This check needs the scanned names, so it runs after the scan but still before anything is
    // written.
    CheckSegmentSize(request, items);
    // Segments of the package being replaced are listed before writing, so that those beyond the
    // new count can be removed afterwards.
    const std::vector<SegmentFile> segments = ExistingSegments(request.Out);
    // Only a segmented build is refused over foreign RURAR.001-style files, and --force lifts the
    // refusal.
    if (request.Options.SegmentSize > 0 && !request.Force) RefuseForeignSegments(segments);
    for (const std::string& warning : ManifestWarnings(request.Manifest, StoredPaths(items))) Warn(io.Err, warning);
    // The key is asked only after the folder has been read, so a failing scan ends before the
    // prompt.
    if (request.AskKey) request.Options.Key = AskNewKey(io.Terminal);
    int64_t total = 0;
    for (const SourceItem& item : items) total += item.Size;
    ConsoleProgressBar bar(io.Err, io.Progress);
    const std::vector<std::string> files = WritePackage(request, items, total, bar);
    bar.Finish();
    // Runs only after the new package is complete, so a failed build leaves the old segments in
    // place.
    const std::vector<std::string> removed = RemoveStaleSegments(segments, files.size());
    ReportPackage(io.Out, request, items.size(), total, files, removed);
    return kExitGood;
  });
}

}  // namespace quorpack
