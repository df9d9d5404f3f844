// TForm2, the installer's one window: a borderless branded picture with the package
// announcement, two stacked frames in a panel and the "Instalar" and "Salir" buttons. It
// fades in, is dragged by its background, and asks before it closes or cancels.
#pragma once
#include <array>
#include <memory>

#include "app/frame_instalar.h"
#include "app/frame_programa.h"
#include "ui/button.h"
#include "ui/form.h"
#include "ui/label.h"
#include "ui/panel.h"
#include "ui/picture.h"
#include "ui/timer.h"

class TForm2 : public ui::TForm {
 public:
  TForm2();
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

  // Frames[1] is the program frame, Frames[2] the install frame.
  std::array<TFFrameBase*, 3> Frames{};
  uint8_t CurrentFrame = 1;
  TFFramePrograma& FramePrograma() const { return *Programa; }
  TFFrameInstalar& FrameInstalar() const { return *Instalar; }

  int PlatformCode = 2;
  bool Announced = false;
  bool Installing = false;
  // Set by a confirmed cancel while installing; the extraction stops at its next step.
  bool AbortRequested = false;
  // Set once start-up has completed: only then does the message loop run.
  bool RunFlag = false;

  void ShowFrame(int Index, bool DisableCurrent);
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

 private:
  bool Confirm(const std::string& text);
  void RequestAbort();
  void FadeOut();

  std::unique_ptr<TFFramePrograma> Programa;
  std::unique_ptr<TFFrameInstalar> Instalar;
};
