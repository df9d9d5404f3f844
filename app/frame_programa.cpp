/*
 * Builds the program frame's folder row and wires its events. The folder button opens the folder
 * browser on the current text. Enter in the edit starts the install through the owning form's own
 * click handler.
 */
#include "app/frame_programa.h"

#include "app/main_form.h"
#include "env/folder_browser.h"
#include "os/text.h"
#include "ui/application.h"
#include "ui/bitmap.h"

TFFramePrograma::TFFramePrograma(TForm2& owner, ui::TContainer* parent)
    : TFFrameBase(L"TFFramePrograma", owner, parent, "FFramePrograma"),
      gbEditPrograma(this, "gbEditPrograma", {10, 90, 320, 49}, Es(" Introduzca Nombre Directorio ")),
      lbEditPrograma(&gbEditPrograma, "lbEditPrograma", {8, 0, 144, 13}, Es(" Introduzca Nombre Directorio ")),
      eDirPrograma(&gbEditPrograma, "eDirPrograma", {12, 17, 271, 21}, "C:\\QUOR\\RURAR"),
      bDir(&gbEditPrograma, "bDir", {288, 16, 23, 24}) {
  bDir.SetGlyph(ui::TBitmap::FromResource(ui::Application().Instance(), L"FOLDER"));
  bDir.OnClick = [this](ui::TControl& sender) { bDirClick(sender); };
  eDirPrograma.OnKeyDown = [this](ui::TControl& sender, WORD& key, ui::TShiftState shift) {
    eDirProgramaKeyDown(sender, key, shift);
  };
}

void TFFramePrograma::bDirClick(ui::TControl&) {
  std::string folder = eDirPrograma.Text();
  // The browser starts from the typed folder. The edit changes only when BrowseForFolder returns
  // true.
  if (BrowseForFolder(Handle(), folder, Es("Selecciona el Directorio de Instalación"), true, ""))
    eDirPrograma.SetText(folder);
}

void TFFramePrograma::eDirProgramaKeyDown(ui::TControl&, WORD& Key, ui::TShiftState) {
  // Enter calls the owner's handler with its button as sender, as if that button had been clicked.
  if (Key == VK_RETURN) Owner.bInstalarClick(Owner.bInstalar);
}
