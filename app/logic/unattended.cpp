/*
 * Runs the installation with no window. RunUnattended opens the optional log, builds an
 * UnattendedRun and turns its outcome into an exit code that is logged last. UnattendedRun wires
 * the extractor's events and the environment's Confirm to fixed answers taken from the command
 * line, each written to the log. Failures reach the exit code two ways: handlers record failure_
 * or a refusal flag as they happen, and Install maps whatever exception or result comes out,
 * preferring what was recorded. FailureExitCode classifies an exception by its type through
 * kFailureCodes.
 */
#include "app/logic/unattended.h"

#include "app/logic/install_checks.h"
#include "app/logic/install_log.h"
#include "app/logic/installation.h"
#include "archive/exceptions.h"
#include "env/shortcuts.h"
#include "env/utils.h"
#include "os/errors.h"
#include "os/path.h"
#include "os/text.h"

namespace app {

namespace {

std::string Options(const CommandLine& a) {
  std::string text = "/S";
  if (a.Force) text += " /FORCE";
  // The key itself is never written to the log.
  if (a.HasKey) text += Es(" /KEY=(no se muestra)");
  if (a.HasLog) text += " /LOG=" + a.LogFile;
  if (a.HasFolder) text += " /D=" + a.Folder;
  return text;
}

std::string FolderReason(const StartUpProposal& s) {
  std::string reason;
  if (!s.KindRow.empty()) reason = Es("la de los paquetes ") + s.KindRow;
  // Both reasons can appear, joined by a comma; with neither, the folder was the default entry.
  if (s.FromInstalledProgram)
    reason += (reason.empty() ? "" : ", ") +
              Es("a partir del programa de contabilidad instalado (su acceso directo del escritorio)");
  return reason.empty() ? Es("la carpeta por omisión") : reason;
}

std::string CodeText(uint8_t code) {
  // A zero tag means the entry carries no code; any other byte is shown as the character itself.
  if (code == 0) return Es("sin código");
  return Es("código ") + std::string(1, static_cast<char>(code));
}

std::string ReasonText(RouteReason reason) {
  switch (reason) {
    case RouteReason::NoCode: return Es("la regla del paquete");
    case RouteReason::Always: return Es("se escribe siempre");
    case RouteReason::Never: return Es("no se escribe nunca");
    case RouteReason::NotThere: return Es("no existe");
    case RouteReason::AlreadyThere: return Es("ya existe un fichero con ese nombre");
    case RouteReason::OlderThere: return Es("el existente es anterior");
    case RouteReason::CurrentThere: return Es("el existente es igual o posterior");
    case RouteReason::NoFolder: return Es("la carpeta configurada está vacía");
  }
  // Reached only for a value outside the listed ones; the line then gives an empty reason.
  return std::string();
}

template <typename Failure>
bool IsA(const Exception& e) {
  return dynamic_cast<const Failure*>(&e) != nullptr;
}

// What a failure says about the package or the disk, by its type: the first row it is
// (a derived type before its base).
struct FailureRow {
  bool (*Matches)(const Exception&);
  int Code;
};
// Rows are tried top to bottom: an EArchiverNoSpace gives kExitNoSpace at the first row and never
// reaches the EArchiver row, and an exception matching no row falls through to kExitFailed.
constexpr FailureRow kFailureCodes[] = {
    {IsA<archive::EArchiverNoSpace>, kExitNoSpace},
    {IsA<archive::EArchiverCannotCreate>, kExitWriteFailed},
    {IsA<archive::EArchiver>, kExitBadPackage},  // damage, a wrong key, an inflate failure, a missing segment
    {IsA<EReadError>, kExitBadPackage},
    {IsA<EWriteError>, kExitWriteFailed},
    {IsA<EOSError>, kExitWriteFailed},
};

class UnattendedRun {
 public:
  // installation_ is built after extractor_ and environment_ because members initialise in
  // declaration order and it keeps references to both.
  UnattendedRun(const CommandLine& arguments, InstallerEnvironment environment, InstallLog& log)
      : args_(arguments), environment_(std::move(environment)), log_(log), installation_(extractor_, environment_) {
    // The copy held here is the one InstallationLogic references, so replacing Confirm now reaches
    // its checks.
    environment_.Confirm = [this](const std::string& question) { return AnswerQuestion(question); };
    ConfigureExtractor(extractor_);  // and no dialogs: every prompt of the engine is refused
    extractor_.OnAfterOpen = [this](archive::TObject*) { AfterOpen(); };
    extractor_.OnExtractFile = [this](archive::TObject*, const archive::TFileEntry& entry, std::string& destPath,
                                      bool& accept) { ExtractFile(entry, destPath, accept); };
    extractor_.OnError = [this](archive::TObject*, const Exception& e, const archive::TFileEntry& entry,
                                archive::TErrorAction& action) {
      // Every engine error aborts the extraction; the exit code is taken from the failure's type
      // and kept for Install.
      action = archive::eaAbort;
      // A failure of no entry (the free space) is its text alone.
      log_.Line(entry.Name.empty() ? e.Message : Es("Error en ") + entry.Name + ": " + e.Message);
      failure_ = FailureExitCode(e);
    };
    extractor_.OnRequestCryptKey = [this](archive::TObject*, std::string& key) { AnswerKey(key); };
    // What the engine tells beside its failures: an interrupted installation recovered.
    extractor_.OnStagingNote = [this](archive::TObject*, const std::string& note) { log_.Line(note); };
    extractor_.OnFinishOperation = [this](archive::TObject*) {
      // Logged for a failed operation only; a completed one is announced by Install after the
      // shortcuts.
      if (extractor_.OperationResult() == archive::orFailed) log_.Line(Es("Instalación Incorrecta"));
    };
  }

  // The options line comes first, so every log starts with what was asked; each early outcome is
  // logged before its code returns.
  int Run(const std::string& ownPath, int platformCode) {
    log_.Line(Es("Instalación desatendida de ") + ownPath + ": " + Options(args_));
    // A command-line error is logged and ends the run before the package is opened.
    if (!args_.Error.empty()) {
      log_.Line(args_.Error);
      return kExitBadArguments;
    }
    if (platformCode != env::kPlatformWindows && platformCode != env::kPlatformNT) {
      log_.Line(Es("Sistema Operativo NO Válido"));
      return kExitPlatform;
    }
    StartUpProposal startUp;
    try {
      // Any failure at start-up, an unreadable package included, counts as a bad package.
      startUp = installation_.StartUp(ownPath, kDefaultInstallFolder);
    } catch (const Exception& e) {
      log_.Line(e.Message);
      return kExitBadPackage;
    }
    std::string folder = startUp.Folder;
    if (args_.HasFolder) {
      // A /D= folder must be absolute; it replaces the proposal, which is logged beside it.
      if (!IsAbsoluteFolder(args_.Folder)) {
        log_.Line(Es("Carpeta rechazada: ") + args_.Folder +
                  Es(" no es una ruta completa (una unidad, C:\\..., o un recurso de red, \\\\servidor\\recurso)"));
        return kExitFolderRefused;
      }
      folder = args_.Folder;
      log_.Line(Es("Carpeta: ") + folder + Es(" (la de /D=; se proponía ") + startUp.Folder + ")");
    } else {
      log_.Line(Es("Carpeta: ") + folder + " (" + FolderReason(startUp) + ")");
    }
    return Install(folder);
  }

 private:
  void AfterOpen() {
    const PackageAnnouncement* a = installation_.AfterOpen();
    // nullptr once the install command has started, so the reopen during extraction logs no second
    // announcement.
    if (!a) return;
    log_.Line(Es("Paquete: ") + a->Programa + " | " + a->Version + " | " + a->Fecha);
    log_.Line(Es("Módulo: ") + (a->TargetModule.empty() ? Es("(ninguno)") : a->TargetModule) + Es(", versión ") +
              env::FormatVersion(a->PackageVersion) + (a->IsUpdatePackage() ? Es(", actualización") : std::string()));
  }

  int Install(const std::string& folder) {
    InstallSteps steps;
    steps.FolderChosen = [this](const std::string& f) { log_.Line(Es("Se instala en ") + f); };
    steps.BeforeExtraction = [this](const std::string& packagePath, const DestinationFolderSet& f) {
      const std::pair<const char*, const std::string*> folders[] = {{"PATHDATOS", &f.Datos},
                                                                    {"PATHBALANCES", &f.Balances},
                                                                    {"PATHESTRUCTURASMEMORIA", &f.EstructurasMemoria},
                                                                    {"PAHTCONFIGDEPOSITO", &f.ConfigDeposito},
                                                                    {"PATHGENERADOR", &f.Generador},
                                                                    {"PATHNOMIASTO", &f.NomiAsto}};
      for (const auto& [key, value] : folders) log_.Line(Es("Carpeta configurada ") + key + ": " + *value);
      // The desktop is checked before the extraction starts; LogShortcuts reports the outcome
      // after it.
      NoteShortcuts();
      log_.Line(Es("Extrayendo de: ") + packagePath);
      // From here a failure is the extraction's, so Install maps it by type instead of returning
      // kExitFailed.
      extracting_ = true;
    };
    int result;
    try {
      result = installation_.Install(folder, steps);
    } catch (const EInstallRefused& e) {
      log_.Line(e.Message);
      // A locked main file has its own exit code; every other refusal of the checks counts as a
      // refused folder.
      return e.Reason == InstallRefusal::MainFileLocked ? kExitMainFileLocked : kExitFolderRefused;
    } catch (const EAbort&) {
      // EAbort carries no reason; AbortCode reads the flags the handlers set before aborting.
      return AbortCode();
    } catch (const Exception& e) {
      log_.Line(e.Message);
      // Before the extraction only the checks run: a failure there is neither the
      // package's nor the disk's (a main file without version information, say).
      if (failure_) return failure_;
      return extracting_ ? FailureExitCode(e) : kExitFailed;
    }
    switch (result) {
      case archive::orCompleted:
        LogShortcuts();
        log_.Line(Es("Instalación Finalizada"));
        return kExitInstalled;
      case archive::orAborted: return kExitCancelled;
      // A failed result uses the code the error handler recorded, if any.
      default: return failure_ ? failure_ : kExitFailed;
    }
  }

  bool AnswerQuestion(const std::string& question) {
    if (args_.Force) {
      log_.Line(question + Es(" Sí (/FORCE)"));
      return true;
    }
    log_.Line(question + Es(" No (sin /FORCE)"));
    // AbortCode checks this flag first and gives kExitDowngrade.
    downgradeRefused_ = true;
    return false;
  }

  void AnswerKey(std::string& key) {
    if (args_.HasKey) {
      log_.Line(Es("El paquete está cifrado: se usa la clave de /KEY="));
      key = args_.Key;
      return;
    }
    log_.Line(Es("El paquete está cifrado y pide su clave: se rechaza (sin /KEY=)"));
    keyRefused_ = true;
    // keyRefused_ makes AbortCode return kExitCancelled even when failure_ is set.
    Abort();
  }

  void ExtractFile(const archive::TFileEntry& entry, std::string& destPath, bool& accept) {
    RoutedFile routed;
    try {
      routed = installation_.Route(entry, destPath, accept);
    } catch (const EAbort&) {
      throw;
    } catch (const Exception& e) {
      // A file that must not be written ends the extraction as one that cannot be.
      log_.Line(e.Message);
      failure_ = kExitBadPackage;
      Abort();
    }
    destPath = routed.DestPath;
    accept = routed.Accept;
    log_.Line((accept ? Es("Se escribe ") : Es("Se omite ")) + entry.Name + " -> " + routed.ShownPath + " (" +
              CodeText(entry.UserTag) + ": " + ReasonText(routed.Reason) +
              (routed.Relocated ? Es("; motor de base de datos junto a la instalación") : std::string()) + ")");
  }

  // A desktop file of the product's own name stops its shortcuts being written.
  void NoteShortcuts() {
    const env::PackageShortcut* row = env::FindPackageShortcut(installation_.Announcement().TargetModule);
    const std::string desktop = environment_.GetDesktopFolder();
    // An empty desktop path or a module with no shortcut row leaves the shortcuts unsuppressed.
    shortcutsSuppressed_ =
        row && !desktop.empty() && environment_.FileExists(os::AddBackslash(desktop) + row->SuppressingFile);
  }

  void LogShortcuts() {
    const env::PackageShortcut* row = env::FindPackageShortcut(installation_.Announcement().TargetModule);
    if (!row) {
      log_.Line(Es("Accesos directos: ninguno para este paquete"));
    } else if (shortcutsSuppressed_) {
      log_.Line(Es("Accesos directos: no se escriben, ya hay \"") + row->SuppressingFile + Es("\" en el escritorio"));
    } else {
      log_.Line(Es("Accesos directos: \"") + row->Name + "\" -> " + os::AddBackslash(installation_.InstallFolder()) +
                row->Target + Es(", en el escritorio y en el grupo de programas") +
                (row->WebShortcut ? Es("; WebQuor.URL en el grupo") : std::string()));
    }
  }

  int AbortCode() const {
    // A refused downgrade outranks a refused key, which outranks a recorded failure; with none,
    // the run was cancelled.
    if (downgradeRefused_) return kExitDowngrade;
    if (keyRefused_) return kExitCancelled;
    if (failure_) return failure_;
    return kExitCancelled;
  }

  const CommandLine& args_;
  InstallerEnvironment environment_;
  InstallLog& log_;
  archive::TExtractor extractor_;
  InstallationLogic installation_;
  bool downgradeRefused_ = false;
  bool keyRefused_ = false;
  bool shortcutsSuppressed_ = false;
  bool extracting_ = false;
  int failure_ = 0;
};

}  // namespace

int FailureExitCode(const Exception& failure) {
  for (const FailureRow& row : kFailureCodes)
    if (row.Matches(failure)) return row.Code;
  return kExitFailed;
}

int RunUnattended(const CommandLine& arguments, const std::string& ownPath, int platformCode,
                  InstallerEnvironment environment, std::string* logRefusal) {
  InstallLog log;
  if (arguments.HasLog) {
    try {
      log.Open(arguments.LogFile);
    } catch (const Exception& e) {
      // A refused log file ends the run before anything is installed; its text goes to the caller,
      // since there is no log to write it to.
      if (logRefusal) *logRefusal = e.Message;
      return kExitBadArguments;
    }
  }
  int code;
  try {
    UnattendedRun run(arguments, std::move(environment), log);
    code = run.Run(ownPath, platformCode);
  } catch (const Exception& e) {
    log.Line(e.Message);
    code = kExitFailed;
  } catch (const std::exception& e) {
    log.Line(e.what());
    code = kExitFailed;
  }
  log.Line(Es("Código de salida ") + std::to_string(code) + ": " + ExitCodeText(code));
  // A log that could not be fully written turns a successful installation into kExitWriteFailed;
  // other codes stay as they are.
  if (!log.Close() && code == kExitInstalled) code = kExitWriteFailed;
  return code;
}

}  // namespace app
