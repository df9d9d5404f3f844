/*
 * Sets the built-in Spanish message texts and fills a message's placeholders. Each ApplyBuiltIn
 * assigns every field of its class. The derived one runs the base one first, so a TExtrMessages
 * holds both tables. FormatText copies the pattern from one '%' to the next and takes the
 * arguments in order, turning numbers into text with snprintf and never handing the pattern itself
 * to printf.
 */
#include "archive/messages.h"

#include <cstdio>

#include "os/text.h"

namespace archive {

void TMessages::ApplyBuiltIn() {
  BadSignature = Es("Firma Erronea: el archivo \"%s\" no es valido");
  FileNameNeeded = Es("\"Extractor\" necesita la propiedad \"Nombre Archivo\"");
  SystemMessage = Es("Mensaje de Sistema");
  AcceptArchiveFailed = Es("El archivo no puede usarse");
  EnterCryptKey = Es("Clave de encriptamiento:");
  EnterDecryptKey = Es("Clave de desencripción:");
  KeyTooShort = Es("La clave es muy corta. Debe contener almenos %d caracteres.");
  ConfirmCryptKey = Es("Confirma clave de encripción:");
  KeyNotConfirmed = Es("La clave no se confirmo. Introducela de nuevo.");
  ArchiveIsReadOnly = Es("Archivo con atributo de solo lectura");
  CanNotCreateArchive = Es("Este componente no puede crear un archivo");
  CannotCreateDir = Es("No puedo crear el directorio");
  SelectADirectory = Es("Seleccione un directorio:");
  Ok = Es("Aceptar");
  Cancel = Es("Cancelar");
  Information = Es("Información");
  Warning = Es("Advertencia");
  Confirmation = Es("Confirmación");
  Error = Es("Error");
  CanNotBuildTempFileName = Es("No puedo construir archivo temporal");
  Yes = Es("&Si");
  YesToAll = Es("Si a &Todo");
  No = Es("&No");
  AFile = Es("Archivo");
  CanContinue = Es("¿ Desea continuar ?");
  UnknownVersion = Es("Versión desconocida");
  CannotCreateFile = Es("No puedo crear el Archivo %s");
  CannotOpenFile = Es("No puedo abrir %s");
  ArchiverBusy = Es("Componente %s esta Ocupado. Cancelar operación actual  y reintentar");
}

void TExtrMessages::ApplyBuiltIn() {
  // The base constructor already set these, but a later call that restores the defaults on a
  // TExtrMessages reaches only this override.
  TMessages::ApplyBuiltIn();
  CouldNotUncompressBlock = Es("No es posible descomprimir el bloque");
  AskOverwrite = "";
  NeedExtractPath = Es("Es necesario la trayectoria de extracción");
  // Arguments go to placeholders in order: InsertDisk takes a number, then a drive name.
  InsertDisk = Es("Inserta el disco Nº: %d en la unidad %s");
  LocateSegment = Es("Introduzca Directorio del archivo.");
  WrongSegment = Es("No es el segmento Nº: %d del archivo %s!");
  InsertLastSegment = Es("Inserte el ultimo Disco en la unidad %s");
  LocateLastSegment = Es("Localiza el ultimo segmento del archivo %s");
  WrongLastSegment = Es("¡ Este no es el último segmento !");
  WrongNextSegment = Es("El segmento no es el siguente en la sequencia");
  BadCRC = Es("CRC incorrecto: los datos dentro del archivo estan corrompidos");
  BadKey = Es("El archivo no podra desencriptarse. Introdujo una clave invalida");
  ReplaceFile = Es("Reemplazar :");
  WithFile = Es("Con :");
  ConfirmFileOverwrite = Es("Confirma sobreescribir archivo");
  ExtractingFile = Es("Extrayendo %s (%d)");
  LoadingArchiveContnent = Es("Cargando contenido del archivo...");
  UncompressingSolidArchive = Es("Descomprimiendo archivo solido...");
  CheckingFile = Es("Verificando %s (%d)");
}

namespace {
// A string goes in as it is, whatever the placeholder's kind. A number becomes hex for 'x' and
// decimal otherwise, so a number given for %s prints in decimal.
void AppendArg(std::string& out, const FormatArg& arg, char kind) {
  if (const std::string* text = std::get_if<std::string>(&arg)) {
    out += *text;
    return;
  }
  int64_t value = std::get<int64_t>(arg);
  // 32 bytes hold the longest result: 20 characters for the most negative int64 in decimal, or 16
  // hex digits, plus the terminator.
  char buffer[32];
  if (kind == 'x')
    std::snprintf(buffer, sizeof buffer, "%llx", static_cast<unsigned long long>(value));
  else
    std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
  out += buffer;
}
}  // namespace

// The text between two '%' goes in whole: an extraction formats a few lines per file.
std::string FormatText(const std::string& pattern, std::initializer_list<FormatArg> args) {
  const FormatArg* next = args.begin();
  std::string out;
  out.reserve(pattern.size() + 64);
  size_t i = 0;
  while (i < pattern.size()) {
    const size_t mark = pattern.find('%', i);
    if (mark == std::string::npos) {
      out.append(pattern, i, std::string::npos);
      break;
    }
    out.append(pattern, i, mark - i);
    // A '%' as the pattern's last character reads as kind '\0', which matches nothing and so stays
    // as a '%'.
    const char kind = mark + 1 < pattern.size() ? pattern[mark + 1] : '\0';
    if ((kind == 's' || kind == 'd' || kind == 'x') && next != args.end()) {
      AppendArg(out, *next++, kind);
      i = mark + 2;
    } else {
      out += '%';  // "%%" is one; a '%' of no known kind, or with no argument left, stays
      // Example: "%d%%" with {5} gives "5%". "%s" with no arguments left keeps "%s", because only
      // the '%' is consumed here and the 's' is copied as text.
      i = kind == '%' ? mark + 2 : mark + 1;
    }
  }
  return out;
}

}  // namespace archive
