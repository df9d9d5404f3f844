// quorpack extract: every entry written below the chosen folder, never outside it.
#include "os/fs.h"
#include "os/text.h"
#include "tools/quorpack/commands.h"
#include "tools/quorpack/contained_path.h"
#include "tools/quorpack/package_reader.h"
#include "tools/quorpack/progress_bar.h"

namespace {

const char* const kUsage =
    "Uso: quorpack extract PAQUETE -o CARPETA [--key CLAVE] [--no-verify]\n"
    "\n"
    "Extrae todas las entradas con sus rutas, fechas y atributos debajo de CARPETA\n"
    "(los archivos existentes se reemplazan). Nada se escribe fuera de CARPETA: una ruta\n"
    "con unidad (C:\\...) o de red (\\\\servidor\\recurso\\...) se extrae en una carpeta con la\n"
    "letra de la unidad o el nombre del servidor, y una ruta que sale de CARPETA (..) se\n"
    "rechaza. Antes de escribir nada se comprueba la suma de control de todos los\n"
    "bloques: un paquete dañado no escribe ningún archivo. Un paquete de varios\n"
    "segmentos se comprueba segmento a segmento, cada uno antes de escribir los\n"
    "archivos que empiezan en él.\n"
    "\n"
    "  -o CARPETA    carpeta de destino (se crea si falta)\n"
    "  --key CLAVE   clave de las entradas cifradas (sin ella se pide en el terminal)\n"
    "  --no-verify   sin la comprobación previa (lo que precede a un bloque dañado queda\n"
    "                extraído)\n";

std::string WithoutTrailingBackslash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '\\' && folder[folder.size() - 2] != ':') folder.pop_back();
  return folder;
}

}  // namespace

int RunExtract(const std::vector<std::string>& args, TCommandIO& io) {
  return RunCommand(args, kUsage, io, [&] {
    TArguments arguments(args, {"-o", "--key"}, {"--no-verify"});
    std::string package = PackageArgument(arguments.Positionals());
    if (arguments.Value("-o").empty()) throw TUsageError{Es("falta la carpeta de destino (-o CARPETA)")};
    const std::string root = WithoutTrailingBackslash(os::ExpandFileName(arguments.Value("-o")));

    TTerminalDialogs dialogs(io.Terminal);
    TPackageReader reader(package);
    AttachDialogs(reader, dialogs, io.Terminal);
    UseKeyOption(reader, arguments);
    reader.SetRestoreAction(raOverwrite);
    reader.SetErrorAction(eaAbort);  // the first failing file ends the run with its text
    reader.SetExtractPath(root);
    reader.SetVerifyBeforeWriting(!arguments.Has("--no-verify"));

    TProgressBar bar(io.Err, io.Progress);
    std::string label;
    int files = 0;
    reader.OnExtractFile = [&root](TObject*, const TFileEntry& entry, std::string& destPath, bool&) {
      destPath = ContainedFolder(root, entry.Name);
    };
    reader.OnDisplayMessage = [&](TObject*, const std::string& text) {
      bar.Finish();
      Say(io.Out, text);
      label = text;
    };
    reader.OnFileProgress = [&](TObject*, int percent) { bar.Show(percent, label); };
    reader.OnFileExtracted = [&files](TObject*, const TFileEntry&, const std::string&) { ++files; };
    reader.Open();
    reader.ForceFolder(root);
    reader.ExtractAll();
    reader.Close();
    bar.Finish();
    Say(io.Out, Es("Extraídos ") + std::to_string(files) + Es(" archivos en ") + arguments.Value("-o"));
    return kExitGood;
  });
}
