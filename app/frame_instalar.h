// Frame 2, the install frame: the folder being installed into, the archive being read, the
// file being written and the progress bar.
#pragma once
#include "app/frame_base.h"
#include "ui/edit.h"
#include "ui/group_box.h"
#include "ui/label.h"
#include "ui/progress_bar.h"
#include "ui/speed_button.h"

class TFFrameInstalar : public TFFrameBase {
 public:
  TFFrameInstalar(TForm2& owner, ui::TContainer* parent);

  ui::TGroupBox gbInstalar1;
  ui::TLabel lbDirInstalar;
  ui::TEdit eDirInstalar;
  ui::TSpeedButton bDir;
  ui::TGroupBox gbInstalar2;
  ui::TLabel Label1;
  ui::TLabel stDe;
  ui::TLabel stCopiar;
  ui::TLabel stText;
  ui::TProgressBar ProgressBar1;
};
