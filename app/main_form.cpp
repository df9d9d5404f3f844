#include "app/main_form.h"

#include <algorithm>

#include "env/path_display.h"
#include "env/utils.h"
#include "os/errors.h"
#include "os/system.h"
#include "os/text.h"
#include "os/win32/holders.h"
#include "os/win32/path_text.h"
#include "os/win32/wide.h"
#include "ui/application.h"
#include "ui/dpi.h"
#include "ui/jpeg.h"

namespace {

constexpr int kAlphaStep = 40;
constexpr unsigned kFadeInterval = 80;     // milliseconds per step, in and out
constexpr WPARAM kMoveByCaption = 0xF012;  // SC_MOVE + HTCAPTION: the window follows the mouse

constexpr int kShownSourceWidth = 219;  // stDe shows the package's path in this many pixels
// Milliseconds between two files shown while installing, and between two positions of the
// bar. Each shown file redraws the label and the picture beneath it, each position the bar,
// and under Wine either costs more than writing a small file: ten names a second are as
// many as anyone reads, twenty positions a second move the bar smoothly.
constexpr uint32_t kFeedbackInterval = 100;
constexpr uint32_t kBarInterval = 50;
// Milliseconds between two runs of the window's messages while files are written. Looking
// for them costs a call to the system even when there are none (under Wine a request to
// its server, more than the writing of a small file costs it); a click, a repaint or
// another program's question waits this long at most (a tick of the system's clock where
// that is longer, about 16 ms on Windows).
constexpr uint32_t kMessagesInterval = 5;
const char kDialogCaption[] = "Instalador Rurar";

ui::TFont AnnouncementFont(bool bold, ui::TColor color) {
  ui::TFont font;
  font.Height = -12;
  font.Bold = bold;
  font.Color = color;
  return font;
}

// A path shortened to Width device pixels as the label draws it, in the label's font.
std::string PathForLabel(const ui::TLabel& label, const std::string& path, int width) {
  os::win32::MemoryDC dc(nullptr);
  if (!dc) return path;
  os::win32::SelectedObject font(dc.Get(), label.Font().Handle());
  const env::TextWidth measure = [&dc](const std::string& text) {
    std::wstring wide = os::win32::Wide(text);
    RECT r{0, 0, 0, 0};
    DrawTextW(dc.Get(), wide.c_str(), static_cast<int>(wide.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return static_cast<int>(r.right - r.left);
  };
  return env::ShortenPath(path, measure, width);
}

// The typed folder as program text. A component with characters code page 1252 lacks
// goes by its short name, which exists when the folder does; otherwise the user is told
// before anything is looked at.
std::string TypedFolder(const ui::TEdit& edit) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(edit.Handle())) + 1, L'\0');
  text.resize(
      static_cast<size_t>(std::max(0, GetWindowTextW(edit.Handle(), text.data(), static_cast<int>(text.size())))));
  std::string folder;
  if (!os::win32::PathText(text, folder))
    throw Exception(os::win32::UnrepresentablePathMessage(Es("La carpeta de instalación"), text));
  return folder;
}

}  // namespace

std::string OwnExecutablePath() {
  std::wstring path(32768, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) os::RaiseLastOsError();
  path.resize(length);
  std::string text;
  if (!os::win32::PathText(path, text))
    throw Exception(os::win32::UnrepresentablePathMessage(Es("La ruta del instalador"), path));
  return text;
}

TForm2::TForm2(const std::string& ownPath, const std::string& folder)
    : ui::TForm(L"TForm2", "Form2", Es(" Instalación Contabilidad Quor Windows"),
                {.ClientWidth = 553, .ClientHeight = 401, .Borderless = true, .AlphaBlend = true}),
      Panel1(this, "Panel1", {0, 0, 553, 401}, ui::TBevel::bvRaised),
      Panel2(&Panel1, "Panel2", {1, 1, 551, 399}, ui::TBevel::bvLowered),
      Image1(&Panel2, "Image1", {1, 1, 549, 397}),
      LabelFecha(&Panel2, "LabelFecha", {200, 65, 340, 20}, "31 de Diciembre de 2000", ui::TAlignment::taCenter,
                 ui::TTextLayout::tlCenter),
      LabelVersion(&Panel2, "LabelVersion", {200, 85, 340, 20}, Es(" Versión 10.00"), ui::TAlignment::taCenter,
                   ui::TTextLayout::tlCenter),
      LabelPrograma(&Panel2, "LabelPrograma", {10, 368, 225, 25}, "", ui::TAlignment::taLeftJustify,
                    ui::TTextLayout::tlCenter),
      PanelFrame(&Panel2, "PanelFrame", {200, 114, 340, 245}),
      bInstalar(&Panel2, "bInstalar", {375, 369, 75, 25}, "Instalar"),
      bCancelar(&Panel2, "bCancelar", {464, 369, 75, 25}, "Salir"),
      Timer2(*this, kFadeInterval, false),
      ownPath_(ownPath),
      givenFolder_(folder),
      environment_(app::WindowsEnvironment()),
      installation_(Extractor1, environment_),
      pace_(kFeedbackInterval),
      barPace_(kBarInterval),
      messagesPace_(kMessagesInterval) {
  SetAlphaBlendValue(0);  // fully transparent until the fade-in
  Image1.SetPicture(ui::LoadJpegResource(ui::Application().Instance(), L"BACKGROUND"));
  LabelFecha.SetFont(AnnouncementFont(true, ui::clWhite));
  LabelVersion.SetFont(AnnouncementFont(true, ui::clWhite));
  LabelPrograma.SetFont(AnnouncementFont(false, ui::clSilver));

  // Tab order: the frames' panel, then "Instalar", then "Salir"; the picture lies under all.
  ui::SetTabOrder({&PanelFrame, &bInstalar, &bCancelar});
  Image1.SendToBack();
  bInstalar.SetDefault(true);

  // The window is moved by its background: the picture, the three labels and the frames' panel.
  for (ui::TControl* c :
       std::initializer_list<ui::TControl*>{this, &Image1, &LabelFecha, &LabelVersion, &LabelPrograma, &PanelFrame})
    c->OnMouseDown = [this](ui::TControl& s, ui::TMouseButton b, int x, int y) { MoverPantalla(s, b, x, y); };
  KeyPreview = true;
  OnKeyDown = [this](ui::TControl& s, WORD& key, ui::TShiftState shift) { FormKeyDown(s, key, shift); };
  OnActivate = [this](ui::TControl& s) { FormActivate(s); };
  OnCloseQuery = [this](ui::TControl& s, bool& canClose) { FormCloseQuery(s, canClose); };
  bInstalar.OnClick = [this](ui::TControl& s) { bInstalarClick(s); };
  bCancelar.OnClick = [this](ui::TControl& s) { bCancelarClick(s); };
  Timer2.OnTimer = [this](ui::TTimer& t) { Timer2Timer(t); };
  environment_.Confirm = [this](const std::string& question) {
    return Ask(question, mtWarning, {mbOK, mbCancel}) == mrOk;
  };
  SetUpExtractor();

  ui::Guarded([this] { FormCreate(); });
}

// The installer's extractor settings, the window's dialogs and its handlers.
void TForm2::SetUpExtractor() {
  app::ConfigureExtractor(Extractor1);
  Extractor1.SetDialogs(&EngineDialogs);
  Extractor1.OnAfterOpen = [this](archive::TObject* sender) { Extractor1AfterOpen(sender); };
  Extractor1.OnExtractFile = [this](archive::TObject* sender, const archive::TFileEntry& entry, std::string& destPath,
                                    bool& accept) { Extractor1ExtractFile(sender, entry, destPath, accept); };
  Extractor1.OnFileProgress = [this](archive::TObject* sender, int percent) {
    Extractor1FileProgress(sender, percent);
  };
  Extractor1.OnCommitting = [this](archive::TObject* sender) { Extractor1Committing(sender); };
  Extractor1.OnError = [this](archive::TObject* sender, const Exception& e, const archive::TFileEntry& entry,
                              archive::TErrorAction& action) { Extractor1Error(sender, e, entry, action); };
  Extractor1.OnFinishOperation = [this](archive::TObject* sender) { Extractor1FinishOperation(sender); };
  Extractor1.Loaded();
}

TForm2::~TForm2() = default;

void TForm2::FormCreate() {
  programa_ = std::make_unique<TFFramePrograma>(*this, &PanelFrame);
  instalar_ = std::make_unique<TFFrameInstalar>(*this, &PanelFrame);
  Frames[1] = programa_.get();
  Frames[2] = instalar_.get();
  for (int i = 1; i <= 2; ++i) {
    Frames[i]->SetEnabled(false);
    Frames[i]->SendToBack();
  }
  Installing = false;  // the announced flag is the installation's, false until an install starts

  PlatformCode = env::GetWindowsPlatform();
  if (PlatformCode != env::kPlatformWindows && PlatformCode != env::kPlatformNT) {
    Show();
    Ask(Es("Sistema Operativo NO Válido"), mtError, {mbOK});
    Abort();
  }
  TFFramePrograma& programa = FramePrograma();
  const app::StartUpProposal startUp =
      installation_.StartUp(ownPath_, programa.eDirPrograma.Text(), [this] { RunFlag = true; });
  programa.eDirPrograma.SetText(givenFolder_.empty() ? startUp.Folder : givenFolder_);

  CurrentFrame = 1;
  ShowFrame(1, false);
}

int TForm2::Ask(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons) {
  return ShowMessageDialog(text, kind, buttons, {.Owner = Handle(), .Caption = Es(kDialogCaption)});
}

bool TForm2::Confirm(const std::string& text) { return Ask(text, mtConfirmation, {mbOK, mbCancel}) == mrOk; }

// A file that cannot be written: the error's text, titled with the application's title.
void TForm2::ShowFileError(const std::string& text) { ShowMessageDialog(text, mtError, {mbOK}, {.Owner = Handle()}); }

void TForm2::RequestAbort() {
  AbortRequested = true;
  Extractor1.RequestAbort();
}

void TForm2::ShowFrame(int Index, bool disableCurrent) {
  PanelFrame.SetEnabled(false);
  if (disableCurrent) Frames[CurrentFrame]->SetEnabled(false);
  Frames[Index]->SetEnabled(true);
  Frames[Index]->BringToFront();
  CurrentFrame = static_cast<uint8_t>(Index);
  PanelFrame.SetEnabled(true);
  bInstalar.SetVisible(Index == 1 || Index == 2);
  ui::Application().ProcessMessages();
}

void TForm2::BeginInstallView() {
  focusBeforeInstall_ = GetFocus();
  PanelFrame.SetEnabled(false);
  Frames[CurrentFrame]->SetEnabled(false);
  Frames[2]->SetEnabled(true);
  Frames[2]->BringToFront();
  PanelFrame.SetEnabled(true);
  bInstalar.SetEnabled(false);
  bInstalar.SetDefault(false);
  bCancelar.SetCaption(Es("Cancelar"));
  bCancelar.SetDefault(true);
}

void TForm2::EndInstallView() {
  Installing = false;
  Committing = false;
  bCancelar.SetEnabled(true);
  bInstalar.SetEnabled(true);
  bInstalar.SetDefault(true);
  bCancelar.SetDefault(false);
  bCancelar.SetCaption(Es("Salir"));
  Frames[2]->SetEnabled(false);
  ShowFrame(CurrentFrame, true);
  // The focus goes back where it was (the folder entry, or "Instalar"), not to "Salir",
  // which it reached while the controls before it were disabled.
  HWND focus = focusBeforeInstall_;
  focusBeforeInstall_ = nullptr;
  if (focus && IsWindow(focus) && IsWindowEnabled(focus) && IsWindowVisible(focus) && GetFocus() != focus &&
      GetActiveWindow() == Handle())
    ::SetFocus(focus);
}

void TForm2::FormActivate(ui::TControl&) {
  if (AlphaBlendValue() != 0) return;
  if (PlatformCode == env::kPlatformNT)
    Timer2.SetEnabled(true);
  else
    SetAlphaBlendValue(255);  // no fade without window transparency: shown opaque at once
}

void TForm2::Timer2Timer(ui::TTimer&) {
  if (AlphaBlendValue() < 220) {
    SetAlphaBlendValue(static_cast<BYTE>(AlphaBlendValue() + kAlphaStep));
  } else {
    SetAlphaBlendValue(255);
    Timer2.SetEnabled(false);
  }
}

void TForm2::MoverPantalla(ui::TControl&, ui::TMouseButton, int, int) {
  ReleaseCapture();
  SendMessageW(Handle(), WM_SYSCOMMAND, kMoveByCaption, 0);
}

void TForm2::FormKeyDown(ui::TControl&, WORD& Key, ui::TShiftState) {
  if (Key == VK_ESCAPE) {
    Key = 0;
    Close();
  }
}

// Blocks for the whole fade: steps of 80 ms timed by the tick count, no messages processed.
void TForm2::FadeOut() {
  uint32_t last = os::TickCount();
  for (;;) {
    while (os::TickCount() - last < kFadeInterval) Sleep(1);
    last = os::TickCount();
    if (AlphaBlendValue() <= kAlphaStep) break;
    SetAlphaBlendValue(static_cast<BYTE>(AlphaBlendValue() - kAlphaStep));
  }
  SetAlphaBlendValue(0);
}

void TForm2::FormCloseQuery(ui::TControl&, bool& CanClose) {
  if (Installing) {
    if (Committing) {  // too late to cancel: the files are being put in place
      CanClose = false;
      return;
    }
    if (Confirm(Es("Cancelar Instalación")))
      RequestAbort();  // the window closes once the install command has returned
    else
      CanClose = false;
    return;
  }
  if (!Confirm(Es("Confirma Salida del Instalador"))) {
    CanClose = false;
    return;
  }
  if (PlatformCode == env::kPlatformNT) FadeOut();
  CanClose = true;
}

void TForm2::bCancelarClick(ui::TControl&) {
  if (!Installing)
    Close();
  else if (Confirm(Es("Cancelar Instalación")))
    RequestAbort();
}

// ---- the install command -----------------------------------------------------------

void TForm2::bInstalarClick(ui::TControl&) {
  AbortRequested = false;
  BeginInstallView();
  try {
    Install();
  } catch (...) {
    EndInstallView();
    throw;
  }
  EndInstallView();
}

void TForm2::Install() {
  ui::Application().ProcessMessages();
  // A close confirmed while the view changed ends the program: nothing more is done.
  if (ui::Application().Terminated()) Abort();

  app::InstallSteps steps;
  steps.FolderChosen = [this](const std::string& folder) { FrameInstalar().eDirInstalar.SetText(folder); };
  steps.BeforeExtraction = [this](const std::string& packagePath, const app::DestinationFolderSet&) {
    ShowInstalling(packagePath);
  };
  switch (installation_.Install(TypedFolder(FramePrograma().eDirPrograma), steps)) {
    case archive::orCompleted: Ask(Es("Instalación Finalizada"), mtConfirmation, {mbOK}); break;
    case archive::orFailed: Ask(Es("Instalación Incorrecta"), mtConfirmation, {mbOK}); break;
  }
}

// The extraction is about to start: the source is shown and pending messages run.
void TForm2::ShowInstalling(const std::string& packagePath) {
  Installing = true;
  ui::TLabel& stDe = FrameInstalar().stDe;
  stDe.SetCaption(Es("Extrayendo de: ") + PathForLabel(stDe, packagePath, ui::Scale(kShownSourceWidth)));
  pace_.Restart();
  barPace_.Restart();
  messagesPace_.Restart();
  heldBackFile_.reset();
  shownProgress_ = -1;
  ui::Application().ProcessMessages();
  Installing = true;
  ui::Application().ProcessMessages();
  // A cancel confirmed before the extraction starts: the extractor would forget it.
  if (AbortRequested) Abort();
}

// ---- the extractor's events ------------------------------------------------------------

void TForm2::Extractor1AfterOpen(archive::TObject*) {
  const app::PackageAnnouncement* a = installation_.AfterOpen();
  if (!a) return;
  LabelFecha.SetCaption(a->Fecha);
  LabelVersion.SetCaption(a->Version);
  LabelPrograma.SetCaption(a->Programa);
}

void TForm2::Extractor1ExtractFile(archive::TObject*, const archive::TFileEntry& FileEntry, std::string& DestPath,
                                   bool& Accept) {
  app::RoutedFile routed;
  try {
    routed = installation_.Route(FileEntry, DestPath, Accept);
  } catch (const EAbort&) {
    throw;
  } catch (const Exception& e) {
    // A file that must not be written ends the extraction as one that cannot be.
    ShowHeldBackFeedback();
    ShowFileError(e.Message);
    Abort();
  }
  DestPath = routed.DestPath;
  Accept = routed.Accept;
  heldBackFile_ = routed.ShownPath;
  const uint32_t now = os::TickCount();
  if (pace_.Due(now)) ShowHeldBackFile();
  // The messages run at their own pace: "Cancelar", the painting, and what other programs
  // ask the window (they wait until its messages run).
  if (messagesPace_.Due(now)) ui::Application().ProcessMessages();
}

// The files are being put in place: "Cancelar" could stop nothing now, so it is disabled,
// and the window goes on painting and answering at its pace.
void TForm2::Extractor1Committing(archive::TObject*) {
  if (!Committing) {
    Committing = true;
    bCancelar.SetEnabled(false);
  }
  if (messagesPace_.Due(os::TickCount())) ui::Application().ProcessMessages();
}

// The file held back, if any, in the label (painted with the next messages that run).
void TForm2::ShowHeldBackFile() {
  if (!heldBackFile_) return;
  ui::TLabel& stText = FrameInstalar().stText;
  stText.SetCaption(PathForLabel(stText, *heldBackFile_, stText.ClientWidth()));
  heldBackFile_.reset();
}

// The bar at the operation's percentage, unless it is there already.
void TForm2::ShowProgress() {
  if (Extractor1.Progress() == shownProgress_) return;
  shownProgress_ = Extractor1.Progress();
  FrameInstalar().ProgressBar1.SetPosition(shownProgress_);
}

// What the paces held back, shown before a message or at an operation's end.
void TForm2::ShowHeldBackFeedback() {
  ShowHeldBackFile();
  ShowProgress();
}

// The bar moves when its percentage does (a step per file would repaint it for nothing),
// at the bar's pace; a percentage held back is shown by the next step due or at the end.
void TForm2::Extractor1FileProgress(archive::TObject*, int) {
  if (Extractor1.Progress() != shownProgress_ && barPace_.Due(os::TickCount())) ShowProgress();
}

void TForm2::Extractor1Error(archive::TObject*, const Exception& E, const archive::TFileEntry&,
                             archive::TErrorAction& ErrorAction) {
  ErrorAction = archive::eaAbort;
  ShowHeldBackFeedback();
  ShowFileError(E.Message);
}

void TForm2::Extractor1FinishOperation(archive::TObject*) {
  ShowProgress();  // every operation ends with the bar where it stopped
  // Opening a solid package unpacks it in an operation of its own, before the extraction:
  // the installation goes on after it, so the flag stays set and a cancel still aborts.
  if (!installation_.Extracting()) return;
  ShowHeldBackFile();  // the last file written is the one left shown
  Installing = false;
  if (Extractor1.OperationResult() == archive::orFailed) Ask(Es("Instalación Incorrecta"), mtConfirmation, {mbOK});
}
