/*
 * Builds the install frame's controls in their group boxes, each box with a label repeating its
 * caption. The folder row is created disabled, so it only shows the target folder and cannot be
 * edited or browsed. stText and ProgressBar1 start empty.
 */
#include "app/frame_instalar.h"

#include "os/text.h"
#include "ui/application.h"
#include "ui/bitmap.h"

TFFrameInstalar::TFFrameInstalar(TForm2& owner, ui::TContainer* parent)
    : TFFrameBase(L"TFFrameInstalar", owner, parent, "FFrameInstalar"),
      gbInstalar1(this, "gbInstalar1", {10, 40, 320, 49}, Es(" Introduzca Nombre Directorio ")),
      lbDirInstalar(&gbInstalar1, "lbDirInstalar", {8, 0, 144, 13}, Es(" Introduzca Nombre Directorio ")),
      eDirInstalar(&gbInstalar1, "eDirInstalar", {12, 17, 271, 21}, "C:\\QUOR\\RURAR"),
      bDir(&gbInstalar1, "bDir", {288, 16, 23, 24}),
      gbInstalar2(this, "gbInstalar2", {10, 105, 320, 107}, Es(" INSTALANDO PROGRAMA ")),
      Label1(&gbInstalar2, "Label1", {8, 0, 140, 13}, Es(" INSTALANDO PROGRAMA ")),
      stDe(&gbInstalar2, "stDe", {11, 23, 300, 13}, Es("Extrayendo de:")),
      stCopiar(&gbInstalar2, "stCopiar", {22, 41, 61, 17}, Es("Copiando a:")),
      stText(&gbInstalar2, "stText", {85, 42, 219, 17}, ""),
      ProgressBar1(&gbInstalar2, "ProgressBar1", {16, 64, 289, 16}) {
  lbDirInstalar.SetEnabled(false);
  eDirInstalar.SetEnabled(false);
  // This loads the same FOLDER bitmap resource that frame 1's folder button uses.
  bDir.SetGlyph(ui::TBitmap::FromResource(ui::Application().Instance(), L"FOLDER"));
  bDir.SetEnabled(false);
}
