#include "app/main_form.h"

#include "env/message_dialog.h"
#include "os/system.h"
#include "os/text.h"
#include "ui/application.h"
#include "ui/jpeg.h"

namespace {

constexpr int kAlphaStep = 40;
constexpr unsigned kFadeInterval = 80;  // milliseconds per step, in and out
constexpr WPARAM kMoveByCaption = 0xF012;  // SC_MOVE + HTCAPTION: the window follows the mouse

ui::TFont AnnouncementFont(bool bold, ui::TColor color) {
  ui::TFont font;
  font.Height = -12;
  font.Bold = bold;
  font.Color = color;
  return font;
}

}  // namespace

TForm2::TForm2()
    : ui::TForm(L"TForm2", "Form2", Es(" Instalación Contabilidad Quor Windows"), 553, 401, true, true),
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
      Timer2(*this, kFadeInterval, false) {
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
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{this, &Image1, &LabelFecha, &LabelVersion,
                                                               &LabelPrograma, &PanelFrame})
    c->OnMouseDown = [this](ui::TControl& s, ui::TMouseButton b, int x, int y) { MoverPantalla(s, b, x, y); };
  KeyPreview = true;
  OnKeyDown = [this](ui::TControl& s, WORD& key, ui::TShiftState shift) { FormKeyDown(s, key, shift); };
  OnActivate = [this](ui::TControl& s) { FormActivate(s); };
  OnCloseQuery = [this](ui::TControl& s, bool& canClose) { FormCloseQuery(s, canClose); };
  bInstalar.OnClick = [this](ui::TControl& s) { bInstalarClick(s); };
  bCancelar.OnClick = [this](ui::TControl& s) { bCancelarClick(s); };
  Timer2.OnTimer = [this](ui::TTimer& t) { Timer2Timer(t); };

  ui::Guarded([this] { FormCreate(); });
}

TForm2::~TForm2() = default;

void TForm2::FormCreate() {
  Programa = std::make_unique<TFFramePrograma>(*this, &PanelFrame);
  Instalar = std::make_unique<TFFrameInstalar>(*this, &PanelFrame);
  Frames[1] = Programa.get();
  Frames[2] = Instalar.get();
  for (int i = 1; i <= 2; ++i) {
    Frames[i]->SetEnabled(false);
    Frames[i]->SendToBack();
  }
  Announced = false;
  Installing = false;
  // The platform check, the folder proposal, the own archive with its announcement and the
  // package kind join the start-up here; a 64-bit program always runs on the NT family.
  PlatformCode = 2;
  RunFlag = true;
  CurrentFrame = 1;
  ShowFrame(1, false);
}

bool TForm2::Confirm(const std::string& text) {
  return ShowMessageDialog(text, mtConfirmation, {mbOK, mbCancel}, 0, Handle(), false, Es("Instalador Rurar"), 0) ==
         mrOk;
}

void TForm2::RequestAbort() { AbortRequested = true; }

void TForm2::ShowFrame(int Index, bool DisableCurrent) {
  PanelFrame.SetEnabled(false);
  if (DisableCurrent) Frames[CurrentFrame]->SetEnabled(false);
  Frames[Index]->SetEnabled(true);
  Frames[Index]->BringToFront();
  CurrentFrame = static_cast<uint8_t>(Index);
  PanelFrame.SetEnabled(true);
  bInstalar.SetVisible(Index == 1 || Index == 2);
  ui::Application().ProcessMessages();
}

void TForm2::BeginInstallView() {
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
  bInstalar.SetEnabled(true);
  bInstalar.SetDefault(true);
  bCancelar.SetDefault(false);
  bCancelar.SetCaption(Es("Salir"));
  Frames[2]->SetEnabled(false);
  ShowFrame(CurrentFrame, true);
}

void TForm2::FormActivate(ui::TControl&) {
  if (AlphaBlendValue() != 0) return;
  if (PlatformCode == 2)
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
  if (PlatformCode == 2) FadeOut();
  CanClose = true;
}

void TForm2::bCancelarClick(ui::TControl&) {
  if (!Installing)
    Close();
  else if (Confirm(Es("Cancelar Instalación")))
    RequestAbort();
}

void TForm2::bInstalarClick(ui::TControl&) {
  // The install command: checks, extraction and shortcuts join here.
}
