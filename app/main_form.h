// TForm2, the installer's one window: a borderless branded picture with the package
// announcement, two stacked frames in a panel and the "Instalar" and "Salir" buttons. It
// fades in, is dragged by its background, and asks before it closes or cancels. It owns
// the extractor that reads the package appended to its own executable, and runs the
// install command with the per-file feedback.
#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "app/engine_dialogs_win32.h"
#include "app/frame_instalar.h"
#include "app/frame_programa.h"
#include "app/logic/announcement.h"
#include "app/logic/environment.h"
#include "app/logic/feedback_pace.h"
#include "app/logic/installation.h"
#include "archive/extractor.h"
#include "env/message_dialog.h"
#include "ui/button.h"
#include "ui/form.h"
#include "ui/label.h"
#include "ui/panel.h"
#include "ui/picture.h"
#include "ui/timer.h"

// The full path of the running program's own executable.
std::string OwnExecutablePath();

class TForm2 : public ui::TForm {
 public:
  // ownPath is the installer file whose appended archive is the package: the program's
  // own executable, or a package a test names.
  // Folder, when not empty, replaces the proposed folder (the /D= argument).
  explicit TForm2(const std::string& ownPath = OwnExecutablePath(), const std::string& folder = "");
  ~TForm2() override;

  ui::TPanel Panel1;  // fills the window
  ui::TPanel Panel2;  // fills Panel1
  ui::TImage Image1;
  ui::TLabel LabelFecha;
  ui::TLabel LabelVersion;
  ui::TLabel LabelPrograma;
  ui::TPanel PanelFrame;
  ui::TButton bInstalar;
  ui::TButton bCancelar;
  ui::TTimer Timer2;
  // The engine's own dialogs, given to the extractor (declared first: they outlive it).
  Win32EngineDialogs EngineDialogs;
  archive::TExtractor Extractor1;

  // Frames[1] is the program frame, Frames[2] the install frame.
  std::array<TFFrameBase*, 3> Frames{};
  uint8_t CurrentFrame = 1;
  TFFramePrograma& FramePrograma() const { return *programa_; }
  TFFrameInstalar& FrameInstalar() const { return *instalar_; }

  int PlatformCode = 0;
  bool Installing = false;
  // The staged files being put in place: nothing can cancel that.
  bool Committing = false;
  // Set by a confirmed cancel; reset when the install command starts.
  bool AbortRequested = false;
  // Set once start-up has completed: only then does the message loop run.
  bool RunFlag = false;

  void ShowFrame(int Index, bool disableCurrent);
  void BeginInstallView();
  void EndInstallView();

  // Event handlers.
  void FormCreate();
  void FormActivate(ui::TControl& Sender);
  void Timer2Timer(ui::TTimer& Sender);
  void MoverPantalla(ui::TControl& Sender, ui::TMouseButton Button, int X, int Y);
  void FormKeyDown(ui::TControl& Sender, WORD& Key, ui::TShiftState Shift);
  void FormCloseQuery(ui::TControl& Sender, bool& CanClose);
  void bCancelarClick(ui::TControl& Sender);
  // The install command.
  void bInstalarClick(ui::TControl& Sender);
  // The extractor's events.
  void Extractor1AfterOpen(archive::TObject* Sender);
  void Extractor1ExtractFile(archive::TObject* Sender, const archive::TFileEntry& FileEntry, std::string& DestPath,
                             bool& Accept);
  void Extractor1FileProgress(archive::TObject* Sender, int Percent);
  void Extractor1Committing(archive::TObject* Sender);
  void Extractor1Error(archive::TObject* Sender, const Exception& E, const archive::TFileEntry& FileEntry,
                       archive::TErrorAction& ErrorAction);
  void Extractor1FinishOperation(archive::TObject* Sender);

 private:
  void SetUpExtractor();
  void ShowInstalling(const std::string& packagePath);
  void ShowHeldBackFile();
  void ShowProgress();
  void ShowHeldBackFeedback();
  void Install();
  // A message dialog captioned "Instalador Rurar" and owned by the window.
  int Ask(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons);
  bool Confirm(const std::string& text);
  void ShowFileError(const std::string& text);
  void RequestAbort();
  void FadeOut();

  std::string ownPath_;
  std::string givenFolder_;
  HWND focusBeforeInstall_ = nullptr;
  app::InstallerEnvironment environment_;
  // The package and installation state (own folder, package file name, the announced
  // header values, the install folder and the configured folders) and the decisions the
  // unattended installer shares with the window.
  app::InstallationLogic installation_;
  // The file being written is shown at this pace; one not yet shown is held back.
  app::FeedbackPace pace_;
  // The bar's position is set at this pace; one not yet set waits for the next.
  app::FeedbackPace barPace_;
  // The window's messages run at this pace while files are written.
  app::FeedbackPace messagesPace_;
  std::optional<std::string> heldBackFile_;
  int shownProgress_ = -1;  // the bar's position as last set during this installation
  std::unique_ptr<TFFramePrograma> programa_;
  std::unique_ptr<TFFrameInstalar> instalar_;
};
