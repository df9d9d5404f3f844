// quorpack info: the trailer's archive offset and every header field, with the
// application and user data decoded.
#include <cmath>
#include <cstdio>

#include "archive/format.h"
#include "os/text.h"
#include "tools/quorpack/arguments.h"
#include "tools/quorpack/commands.h"
#include "tools/quorpack/json.h"
#include "tools/quorpack/package_reader.h"

namespace quorpack {

namespace {

const char* const kUsage =
    "Uso: quorpack info [--json] PAQUETE\n"
    "\n"
    "Muestra el desplazamiento del archivo (según el tráiler) y todos los campos de la\n"
    "cabecera, con los datos de aplicación y de usuario descodificados, y si el paquete\n"
    "está firmado (y dónde está su tabla de certificados). De un paquete dividido en\n"
    "segmentos muestra la cabecera del archivo indicado.\n"
    "\n"
    "  --json   salida JSON en UTF-8\n";

// Whole numbers (the totals are stored as 80-bit reals) are written without a fraction.
void WholeNumber(JsonWriter& json, double value) {
  // The int64 cast is made only on values below kExactWholeLimit that have no fraction: 1024.0 is
  // written as 1024 and 1.5 as 1.5, and larger values stay reals.
  if (std::fabs(value) < kExactWholeLimit && value == std::trunc(value))
    json.Number(static_cast<int64_t>(value));
  else
    json.Number(value);
}

void TotalsJson(JsonWriter& json, const archive::TTotals& totals) {
  // Each totals object has three keys: fileCount, totalSize and totalStoredSize.
  json.BeginObject().Key("fileCount").Number(int64_t{totals.FileCount()}).Key("totalSize");
  WholeNumber(json, totals.TotalSize());
  json.Key("totalStoredSize");
  WholeNumber(json, totals.TotalStoredSize());
  json.EndObject();
}

std::string InfoJson(const archive::TArchiveHeader& h, const archive::TrailerLocation& trailer) {
  // The packed program date is decoded into day, month and year, and these are written as a nested
  // object further down.
  archive::ProgramDateParts date = archive::DecodeProgramDate(h.ProgramDate());
  JsonWriter json;
  json.BeginObject().Key("archiveOffset").Number(int64_t{trailer.ArchiveOffset});
  // The archive offset comes first, followed by whatever SignatureJson writes from the trailer,
  // and then the header fields in their stored order.
  SignatureJson(json, trailer);
  json.Key("signature")
      .Number(int64_t{h.Signature})
      .Key("version")
      .Number(int64_t{h.Version})
      .Key("archiveId")
      .Number(int64_t{h.ArchiveId})
      .Key("blockSize")
      .Number(int64_t{h.BlockSize})
      .Key("segmentSize")
      .Number(int64_t{h.SegmentSize})
      .Key("segmentNumber")
      .Number(int64_t{h.SegmentNumber})
      .Key("headerFlags")
      .Number(int64_t{h.HeaderFlags})
      .Key("totals");
  TotalsJson(json, h.Totals);
  json.Key("segmentTotals");
  TotalsJson(json, h.SegmentTotals);
  // Unlike the program date, packageDate is written as its raw number rather than decoded.
  json.Key("programCode")
      .String(h.ProgramCode())
      .Key("programVersion")
      .Number(ShortestVersion(h.ProgramVersion()))
      .Key("updateMarker")
      .Number(int64_t{h.UpdateMarker()})
      .Key("programDate")
      .BeginObject()
      .Key("day")
      .Number(int64_t{date.Day})
      .Key("month")
      .Number(int64_t{date.Month})
      .Key("year")
      .Number(int64_t{date.Year})
      .EndObject()
      .Key("packageCode")
      .String(h.PackageCode())
      .Key("userText")
      .String(h.UserText())
      .Key("targetModule")
      .String(h.TargetModule())
      .Key("packageDate")
      .Number(h.PackageDate())
      .Key("userValue")
      .Number(int64_t{h.UserValue()})
      .Key("comment")
      .String(h.Comment)
      .EndObject();
  return json.Text();
}

std::string FlagNames(uint8_t flags) {
  static const char* const names[] = {"conserva la clave", "Quor", "sólido", "solo lectura", "último segmento"};
  std::string text;
  // Only bits 0 to 4 are named, and higher bits are ignored: 0x05 gives "conserva la clave,
  // sólido", and 0 gives an empty string.
  for (int bit = 0; bit < 5; ++bit)
    if (flags & (1 << bit)) text += (text.empty() ? "" : ", ") + Es(names[bit]);
  return text;
}

std::string Hex(uint32_t value) {
  char text[16];
  // The value has at least two hex digits: 5 gives "0x05", and 0x1FF gives "0x1FF".
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

std::string TotalsText(const archive::TTotals& t) {
  // "byte" is singular only when the total size is exactly 1; the stored size takes no unit.
  return Counted(t.FileCount(), "archivo", "archivos") + ", " + FormatAmount(t.TotalSize()) +
         (t.TotalSize() == 1 ? " byte, " : " bytes, ") + FormatAmount(t.TotalStoredSize()) + " almacenados";
}

void InfoText(std::ostream& out, const std::string& package, const archive::TArchiveHeader& h,
              const archive::TrailerLocation& trailer) {
  const int32_t archiveOffset = trailer.ArchiveOffset;
  archive::ProgramDateParts date = archive::DecodeProgramDate(h.ProgramDate());
  char day[16];
  std::snprintf(day, sizeof day, "%02d/%02d/%04d", date.Day, date.Month, date.Year);
  const std::pair<const char*, std::string> lines[] = {
      {"Paquete", ShownPath(package)},
      {"Desplazamiento del archivo", archiveOffset ? std::to_string(archiveOffset) : Es("0 (sin tráiler)")},
      {"Firmado", SignatureText(trailer, PromisedCoverage(h))},
      {"Firma", std::to_string(h.Signature)},
      {"Versión del formato", std::to_string(h.Version)},
      {"Identificador del archivo", std::to_string(h.ArchiveId)},
      {"Tamaño de bloque", std::to_string(h.BlockSize)},
      {"Tamaño del segmento", std::to_string(h.SegmentSize)},
      {"Número de segmento", std::to_string(h.SegmentNumber)},
      {"Indicadores", Hex(h.HeaderFlags) + (h.HeaderFlags ? " (" + FlagNames(h.HeaderFlags) + ")" : "")},
      {"Totales", TotalsText(h.Totals)},
      {"Totales del segmento", TotalsText(h.SegmentTotals)},
      {"Código de programa", h.ProgramCode()},
      {"Versión del programa", ShortestNumberText(ShortestVersion(h.ProgramVersion()))},
      {"Marca de actualización", std::to_string(h.UpdateMarker()) +
                                     (h.UpdateMarker() == archive::kUpdatePackageMarker ? Es(" (actualización)") : "")},
      {"Fecha del programa", day},
      {"Código de paquete", h.PackageCode()},
      {"Texto de usuario", h.UserText()},
      {"Módulo destino", h.TargetModule()},
      {"Fecha del paquete", FormatDate(h.PackageDate()).substr(0, 10)},
      {"Valor de usuario", std::to_string(h.UserValue())},
      {"Comentario", h.Comment},
  };
  for (const auto& [label, value] : lines) {
    std::string text = Es(label) + ":";
    // Labels are padded to exactly 28 bytes so that the values line up; a longer label would be
    // cut to 28 bytes by resize.
    text.resize(28, ' ');
    Say(out, text + value);
  }
}

}  // namespace

int RunInfo(const std::vector<std::string>& args, CommandIO& io) {
  return RunCommand("info", args, kUsage, io, [&] {
    CommandArguments arguments(args, {}, {"--json"});
    std::string package = PackageArgument(arguments.Positionals());
    PackageReader reader(package);
    archive::TArchiveHeader header;
    // Only the header of the named file is read, with no Open call, so for a segmented package
    // this shows that segment's header. The trailer is fetched from the reader after the read.
    ExplainIncomplete(package, [&] { header = reader.ReadFileHeader(); });
    if (arguments.Has("--json"))
      io.Out << InfoJson(header, reader.Trailer()) << '\n';
    else
      InfoText(io.Out, package, header, reader.Trailer());
    return kExitGood;
  });
}

}  // namespace quorpack
