// Frame 1, the program frame: the installation folder, typed or picked in the folder browser.
#pragma once
#include "app/frame_base.h"
#include "ui/edit.h"
#include "ui/group_box.h"
#include "ui/label.h"
#include "ui/speed_button.h"

class TFFramePrograma : public TFFrameBase {
 public:
  TFFramePrograma(TForm2& owner, ui::TContainer* parent);

  ui::TGroupBox gbEditPrograma;
  ui::TLabel lbEditPrograma;
  ui::TEdit eDirPrograma;
  ui::TSpeedButton bDir;

  void bDirClick(ui::TControl& Sender);
  void eDirProgramaKeyDown(ui::TControl& Sender, WORD& Key, ui::TShiftState Shift);
};
