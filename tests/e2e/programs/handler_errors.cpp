// A window whose buttons fail inside their click handlers, so that the end-to-end tests can
// see how a failure at a window callback reaches the user: "Fallo" raises an error (the
// standard error box, titled with the application title, shows it), "Abortar" raises the
// silent abort (nothing is shown). The window stays usable after both.
#include <windows.h>

#include <commctrl.h>

#include "env/message_dialog.h"
#include "os/errors.h"
#include "os/text.h"
#include "ui/application.h"
#include "ui/button.h"
#include "ui/form.h"

int main() {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  SetApplicationTitle(Es("Instalación Rurar Quor"));
  ui::Application().OnException = [](const std::exception& e) { ShowException(e); };
  ui::TForm form(L"TPruebaErrores", "PruebaErrores", "Errores", {.ClientWidth = 240, .ClientHeight = 60});
  ui::TButton fail(&form, "bFallo", {10, 15, 100, 25}, "Fallo");
  ui::TButton abort(&form, "bAbortar", {130, 15, 100, 25}, "Abortar");
  fail.OnClick = [](ui::TControl&) { throw Exception(Es("No se puede escribir el archivo C:\\Año\\a.txt")); };
  abort.OnClick = [](ui::TControl&) { Abort(); };
  ui::Application().Run(form);
  return 0;
}
