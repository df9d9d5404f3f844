// The installer's message dialog: a modal box built at run time with an icon chosen by the
// kind, the word-wrapped text and a row of buttons from the fixed button table; and the
// application's standard error box.
#pragma once
#include <windows.h>

#include <exception>
#include <string>

#include "env/message_dialog_layout.h"

// The application's title: captions a message dialog given no caption, and the standard
// error box.
void SetApplicationTitle(const std::string& title);
std::string ApplicationTitle();

// How a message dialog is shown beyond its text, kind and buttons, named at the call:
// {.Owner = Handle(), .Caption = "..."}.
struct MessageDialogOptions {
  HWND Owner = nullptr;  // the dialog is centred on it and modal to its thread's windows
  std::string Caption;   // empty: the application's title
  // Turns the (otherwise swallowed) F10 key into mrYes.
  bool F10MeansYes = false;
  // > 0 also makes the button created after that many others a default.
  int DefaultIndex = 0;
  int HelpContext = 0;  // the dialog's help context; this program ships no help file
};

// Shows the dialog modally and returns the modal result of the button that closed it, or
// mrCancel (2) when it was closed by its close box.
int ShowMessageDialog(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons,
                      const MessageDialogOptions& options = {});
// The same with every option in its historical place.
int ShowMessageDialog(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext, HWND owner,
                      bool f10MeansYes, const std::string& caption, int defaultIndex);

// The standard error box: the text with the error icon and OK, titled with the application
// title, modal to the active window.
void ShowErrorBox(const std::string& text);
// The error box for an exception that reached a window callback; the silent abort shows nothing.
void ShowException(const std::exception& e);
