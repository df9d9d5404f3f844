// quorpack test: reads, checks and inflates every block of every entry and writes nothing.
#include "os/text.h"
#include "tools/quorpack/commands.h"
#include "tools/quorpack/package_reader.h"
#include "tools/quorpack/progress_bar.h"

namespace quorpack {

namespace {

const char* const kUsage =
    "Uso: quorpack test [--key CLAVE] PAQUETE\n"
    "\n"
    "Lee y verifica todos los bloques de todas las entradas (suma de control y\n"
    "descompresión) sin escribir nada, siguiendo los segmentos de un paquete dividido.\n"
    "Un paquete erróneo termina con el mensaje del motor en la salida de errores y el\n"
    "código 1. Dice también si el paquete está firmado y dónde está su tabla de\n"
    "certificados, y de un paquete dividido si la firma cubre los segmentos siguientes\n"
    "(cada segmento guarda el resumen SHA-256 del siguiente, que se comprueba).\n"
    "\n"
    "  --key CLAVE   clave de las entradas cifradas (sin ella se pide en el terminal)\n";

}  // namespace

int RunTest(const std::vector<std::string>& args, CommandIO& io) {
  return RunCommand("test", args, kUsage, io, [&] {
    CommandArguments arguments(args, {"--key"}, {});
    std::string package = PackageArgument(arguments.Positionals());
    ConsoleProgressBar bar(io.Err, io.Progress);
    TerminalDialogs dialogs(io.Terminal, [&bar] { bar.Finish(); });
    PackageReader reader(package);
    AttachDialogs(reader, dialogs, io.Terminal);
    UseKeyOption(reader, arguments);

    std::string label;
    bool verifying = false;
    int64_t entries = 0;
    int64_t bytes = 0;
    reader.OnDisplayMessage = [&](archive::TObject*, const std::string& text) {
      StopWhenInterrupted(reader);
      label = text;
      if (!verifying) return;  // the status texts of opening (a solid package is unpacked)
      // The engine's status text names each entry it checks; a walk that ends well has
      // inflated exactly the Size of every one of them.
      ++entries;
      bytes += reader.CurrentEntry().Size;
    };
    reader.OnFileProgress = [&](archive::TObject*, int percent) {
      StopWhenInterrupted(reader);
      bar.Show(percent, label);
    };
    SegmentCoverage segments;
    ExplainIncomplete(package, [&] {
      segments = PromisedCoverage(reader.ReadFileHeader());
      reader.Open();
      verifying = true;
      reader.VerifyAll();
      // Every later segment was read, each checked against its seal when it was opened.
      if (segments.Sealed) segments.LastChecked = reader.LastSegmentChecked();
      reader.Close();
    });
    bar.Finish();
    Say(io.Out, Es("Paquete correcto: ") + Counted(entries, "entrada", "entradas") + ", " +
                    Counted(bytes, "byte verificado", "bytes verificados"));
    Say(io.Out, Es("Firmado: ") + SignatureText(reader.Trailer(), segments));
    return kExitGood;
  });
}

}  // namespace quorpack
