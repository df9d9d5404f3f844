// quorpack extract: every entry written below the chosen folder, never outside it.
#include <utility>
#include <vector>

#include "archive/messages.h"
#include "os/datetime.h"
#include "os/fs.h"
#include "os/path.h"
#include "os/system.h"
#include "os/text.h"
#include "tools/quorpack/commands.h"
#include "tools/quorpack/contained_path.h"
#include "tools/quorpack/package_reader.h"
#include "tools/quorpack/progress_bar.h"

namespace quorpack {

namespace {

const char* const kUsage =
    "Uso: quorpack extract PAQUETE --out CARPETA [--key CLAVE] [--no-verify]\n"
    "\n"
    "Extrae todas las entradas con sus rutas, fechas y atributos debajo de CARPETA\n"
    "(los archivos existentes se reemplazan; una carpeta vacía recibe su fecha). Nada se\n"
    "escribe fuera de CARPETA: una ruta con unidad (C:\\...) o de red\n"
    "(\\\\servidor\\recurso\\...) se extrae en una carpeta con la letra de la unidad o el\n"
    "nombre del servidor, y una ruta que sale de CARPETA (..) se rechaza. Antes de\n"
    "escribir nada se comprueba la suma de control de todos los bloques: un paquete\n"
    "dañado no escribe ningún archivo. Un paquete de varios segmentos se comprueba\n"
    "segmento a segmento, cada uno antes de escribir los archivos que empiezan en él.\n"
    "Cada archivo se escribe con un nombre temporal, y todos reciben el suyo juntos al\n"
    "final: una extracción que no termina (un error, Ctrl-C, el proceso muerto) no\n"
    "cambia nada en CARPETA, y la siguiente deshace o completa lo que quedó.\n"
    "\n"
    "  -o, --out CARPETA  carpeta de destino (se crea si falta)\n"
    "  --key CLAVE        clave de las entradas cifradas (sin ella se pide en el terminal)\n"
    "  --no-verify        sin la comprobación previa (un bloque dañado se descubre al\n"
    "                     escribir; tampoco entonces cambia nada)\n";

// Strips trailing backslashes and slashes but keeps a one-character path and a drive root, because
// the loop stops when the character before the separator is a colon: "out\\/" becomes "out",
// "C:\\" becomes "C:\", and "/" stays "/".
std::string WithoutTrailingSeparator(std::string folder) {
  while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/') && folder[folder.size() - 2] != ':')
    folder.pop_back();
  return folder;
}

// "Extrayendo Datos\EMPRESAS.DAT (30)": the engine's status text with the stored path;
// a folder entry says it is one.
std::string ExtractingLine(PackageReader& reader, const archive::TFileEntry& entry) {
  // Folder entries get a line of their own with the stored name; any other entry fills the
  // engine's ExtractingFile template with the stored name and the size.
  if (entry.Flags & archive::efFolder) return Es("Creando carpeta ") + entry.Name;
  return archive::FormatText(reader.Messages().ExtractingFile, {entry.Name, int64_t{entry.Size}});
}

// An extracted empty folder gets its stored date, once nothing more is written into it.
void DateFolders(PackageReader& reader, const std::vector<std::pair<std::string, os::TDateTime>>& folders) {
  for (const auto& [path, date] : folders) {
    // A date that does not pack to a file date, or whose conversion to UTC fails, is skipped
    // silently; only a failing SetLastWriteTime stops the run, with an OS error naming the path.
    const int32_t packed = os::DateTimeToFileDate(date);
    int64_t utc = 0;
    if (packed == os::kNoFileDate || !os::FileDateToFileTimeUtc(packed, utc)) continue;
    // The timestamp is set on the entry's name through its parent folder, which is obtained from
    // the reader by the folder's path.
    const os::Folder parent = reader.HoldFolder(os::ExtractFilePath(path));
    if (!parent.SetLastWriteTime(os::ExtractFileName(path), utc)) os::RaiseLastOsError(path);
  }
}

}  // namespace

int RunExtract(const std::vector<std::string>& args, CommandIO& io) {
  return RunCommand("extract", args, kUsage, io, [&] {
    CommandArguments arguments(args, {"--out", "--key"}, {"--no-verify"});
    std::string package = PackageArgument(arguments.Positionals());
    // The path as typed is kept for the closing summary, while the stripped root is what the
    // reader and ContainedFolder receive.
    const std::string typedRoot = arguments.Value("--out");
    // An absent or empty --out is a usage error and is raised before the package is touched.
    if (typedRoot.empty()) throw BadUsage{Es("falta la carpeta de destino (--out CARPETA)")};
    const std::string root = WithoutTrailingSeparator(typedRoot);

    ConsoleProgressBar bar(io.Err, io.Progress);
    // The dialogs receive bar.Finish as a callback, so the dialog side can close the progress bar.
    TerminalDialogs dialogs(io.Terminal, [&bar] { bar.Finish(); });
    PackageReader reader(package);
    AttachDialogs(reader, dialogs, io.Terminal);
    UseKeyOption(reader, arguments);
    // Existing files at a destination are replaced rather than skipped or prompted for.
    reader.SetRestoreAction(archive::raOverwrite);
    reader.SetErrorAction(archive::eaAbort);  // the first failing file ends the run with its text
    reader.SetExtractPath(root);
    reader.SetVerifyBeforeWriting(!arguments.Has("--no-verify"));

    // State shared by the callbacks below: label is the last line shown and captions the progress
    // bar, writing turns true at the first extracted entry, entries counts them, and folders
    // collects each folder entry's destination and stored date for DateFolders.
    std::string label;
    bool writing = false;
    int64_t entries = 0;
    std::vector<std::pair<std::string, os::TDateTime>> folders;
    auto show = [&](const std::string& line) {
      // The current bar is finished before a new line is printed, so the text does not land on the
      // bar's line.
      bar.Finish();
      Say(io.Out, line);
      label = line;
    };
    reader.OnExtractFile = [&](archive::TObject*, const archive::TFileEntry& entry, std::string& destPath, bool&) {
      // An interruption is checked on each entry and on each progress tick.
      StopWhenInterrupted(reader);
      // The engine's destination is replaced by ContainedFolder's result for the stored name below
      // root.
      destPath = ContainedFolder(root, entry.Name);
      writing = true;
      show(ExtractingLine(reader, entry));
      ++entries;
      // The trailing separator is removed so that DateFolders can split the path into a parent
      // folder and a name.
      if (entry.Flags & archive::efFolder) folders.emplace_back(WithoutTrailingSeparator(destPath), entry.FileDate);
    };
    // The engine's status texts of checking and unpacking; its extraction lines name the
    // file alone, ours above the stored path.
    reader.OnDisplayMessage = [&](archive::TObject*, const std::string& text) {
      // Engine messages are shown only until the first entry is extracted; after that, the lines
      // from ExtractingLine take their place.
      if (!writing) show(text);
    };
    // An earlier extraction into --out that was killed, finished or undone first.
    reader.OnStagingNote = [&](archive::TObject*, const std::string& note) { show(note); };
    reader.OnFileProgress = [&](archive::TObject*, int percent) {
      StopWhenInterrupted(reader);
      bar.Show(percent, label);
    };
    ExplainIncomplete(package, [&] {
      reader.Open();
      // The root folder is forced after Open and before ExtractAll.
      reader.ForceFolder(root);
      reader.ExtractAll();
      reader.Close();
    });
    // Folder dates are applied only after ExtractAll and Close have returned, so later writes into
    // a folder cannot change its date.
    DateFolders(reader, folders);
    bar.Finish();
    // The count covers folder entries as well as files, and the folder is shown as the user typed
    // it.
    Say(io.Out, Counted(entries, "entrada extraída", "entradas extraídas") + " en " + ShownPath(typedRoot));
    return kExitGood;
  });
}

}  // namespace quorpack
