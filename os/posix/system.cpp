// Tick count, last error and error texts on POSIX. Error codes are kept in Windows
// numbering so that callers test and show the same codes on every platform.
#include <errno.h>
#include <string.h>
#include <time.h>

#include <cstdio>

#include "os/posix/native.h"
#include "os/system.h"
#include "os/text.h"

namespace os {

namespace {

// thread_local, so each thread keeps its own code, as on Windows, and a failure on one thread
// never changes another thread's code.
thread_local uint32_t lastError = 0;

struct ErrnoCode {
  int err;
  uint32_t code;
};
// Searched by SetLastErrorFromErrno. ENOENT and EEXIST are absent because the path and the caller
// decide them, and an errno not listed keeps kErrnoFlag | errno.
constexpr ErrnoCode kErrnoCodes[] = {
    {EPERM, kErrorAccessDenied},
    {EACCES, kErrorAccessDenied},
    {EISDIR, kErrorAccessDenied},
    {ENOTDIR, kErrorPathNotFound},
    {ENOSPC, kErrorDiskFull},
    {EDQUOT, kErrorDiskFull},
    {EMFILE, kErrorTooManyOpenFiles},
    {ENFILE, kErrorTooManyOpenFiles},
    {EBADF, kErrorInvalidHandle},
    {ENOMEM, kErrorNotEnoughMemory},
    {EXDEV, kErrorNotSameDevice},
    {EROFS, kErrorWriteProtect},
    {EIO, kErrorReadFault},
    {ETXTBSY, kErrorSharingViolation},
    {EBUSY, kErrorBusy},
    {EINVAL, kErrorInvalidParameter},
    {ENAMETOOLONG, kErrorFilenameExcedRange},
    {ENOTEMPTY, kErrorDirNotEmpty},
    {EFBIG, kErrorFileTooLarge},
    {ELOOP, kErrorCantResolveFilename},
    {ENXIO, kErrorNotReady},
    {ENODEV, kErrorNotReady},
};

// Spanish texts of the codes that the mapping above produces (the wording a Spanish
// system uses for them).
struct CodeText {
  uint32_t code;
  const char* text;
};
// Looked up by SysErrorMessage; a code not listed gets the generic numbered text.
constexpr CodeText kCodeTexts[] = {
    {kErrorSuccess, "La operación se completó correctamente."},
    {kErrorFileNotFound, "El sistema no puede encontrar el archivo especificado."},
    {kErrorPathNotFound, "El sistema no puede encontrar la ruta especificada."},
    {kErrorTooManyOpenFiles, "El sistema no puede abrir el archivo: hay demasiados archivos abiertos."},
    {kErrorAccessDenied, "Acceso denegado."},
    {kErrorInvalidHandle, "Identificador no válido."},
    {kErrorNotEnoughMemory, "No hay suficiente memoria para procesar este comando."},
    {kErrorNotSameDevice, "El sistema no puede mover el archivo a una unidad de disco distinta."},
    {kErrorNoMoreFiles, "No hay más archivos."},
    {kErrorWriteProtect, "El medio está protegido contra escritura."},
    {kErrorNotReady, "El dispositivo no está listo."},
    {kErrorReadFault, "Error de entrada/salida del dispositivo."},
    {kErrorSharingViolation, "El proceso no tiene acceso al archivo porque está siendo utilizado por otro proceso."},
    {kErrorHandleEof, "Se ha alcanzado el final del archivo."},
    {kErrorHandleDiskFull, "El disco está lleno."},
    {kErrorFileExists, "El archivo existe."},
    {kErrorInvalidParameter, "El parámetro no es correcto."},
    {kErrorDiskFull, "No hay espacio suficiente en el disco."},
    {kErrorInvalidName,
     "La sintaxis del nombre del archivo, del directorio o de la etiqueta del volumen no es correcta."},
    {kErrorDirNotEmpty, "El directorio no está vacío."},
    {kErrorBusy, "El recurso solicitado está en uso."},
    {kErrorAlreadyExists, "No se puede crear un archivo que ya existe."},
    {kErrorFilenameExcedRange, "El nombre del archivo o de la extensión es demasiado largo."},
    {kErrorFileTooLarge, "El tamaño del archivo supera el límite permitido."},
    {kErrorCantResolveFilename, "El sistema no puede resolver el nombre del archivo."},
    {kErrorDirectory, "El nombre del directorio no es válido."},
    {kErrorStoppedOnSymlink, "La operación de creación se detuvo después de llegar a un vínculo simbólico."},
    {kErrorTooManyLinks, "Se intentó crear más vínculos en un archivo de los que admite el sistema de archivos."},
};

}  // namespace

uint32_t TickCount() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Milliseconds of the monotonic clock, which clock changes do not move. The value is computed in
  // 64 bits and then truncated, so it wraps to 0 after 2^32 ms (about 49.7 days); only unsigned
  // differences between two readings are meaningful.
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000);
}

uint32_t LastError() { return lastError; }
void SetLastError(uint32_t code) { lastError = code; }

std::string SysErrorMessage(uint32_t code) {
  // kErrnoFlag marks an unmapped errno. Masking the flag off recovers the errno, and strerror's
  // UTF-8 text becomes code page 1252.
  if (code & kErrnoFlag) {
    char buffer[256];
    // GNU strerror_r: returns the text, possibly not in Buffer.
    const char* text = strerror_r(static_cast<int>(code & ~kErrnoFlag), buffer, sizeof buffer);
    return Cp1252FromUtf8(text);
  }
  for (const CodeText& t : kCodeTexts)
    if (t.code == code) return Es(t.text);
  char text[64];
  // Example: code 1234 gives "Error del sistema 1234."; snprintf truncates rather than overflowing
  // the buffer.
  std::snprintf(text, sizeof text, "Error del sistema %u.", code);
  return text;
}

namespace posix {

uint32_t SetLastErrorFromErrno(int err, const std::string& nativePath, uint32_t existsCode) {
  // The default is errno tagged with kErrnoFlag, replaced below when a Windows code applies.
  uint32_t code = kErrnoFlag | static_cast<uint32_t>(err);
  if (err == ENOENT) {
    // Windows says "path not found" when a folder on the way is missing.
    std::string folder = nativePath;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // The parent folder: "a/b/" trims to "a/b" and gives "a"; "file" gives "."; "/x" gives "/". If
    // that folder exists, only the last name is missing (kErrorFileNotFound); otherwise the code
    // is kErrorPathNotFound.
    size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    struct stat st {};
    code = (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? kErrorFileNotFound : kErrorPathNotFound;
  } else if (err == EEXIST) {
    // The caller decides the code: CreatePrivate passes kErrorFileExists (80), and the default is
    // kErrorAlreadyExists (183).
    code = existsCode;
  } else {
    for (const ErrnoCode& e : kErrnoCodes)
      if (e.err == err) code = e.code;
  }
  SetLastError(code);
  return code;
}

}  // namespace posix
}  // namespace os
