#include "tools/quorpack/terminal_dialogs.h"

#include <cctype>
#include <iostream>
#include <vector>

#include "os/text.h"
#include "tools/quorpack/console.h"
#include "tools/quorpack/interrupt.h"
#include "tools/quorpack/printable.h"

namespace {

// "&Si" -> the button text without the ampersand and its accelerator letter.
struct TButton {
  std::string Text;
  char Key;
  TDialogAnswer Answer;
};

TButton Button(const std::string& text, TDialogAnswer answer) {
  std::string shown;
  char key = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) {
      key = text[i + 1];
      continue;
    }
    shown += text[i];
  }
  if (!key && !shown.empty()) key = shown[0];
  return {shown, static_cast<char>(std::tolower(static_cast<unsigned char>(key))), answer};
}

// "[caption] ", built by appending: GCC 12 at -O3 warns falsely about a literal + string.
std::string Bracketed(const std::string& caption) {
  std::string text = "[";
  text += caption;
  text += "] ";
  return text;
}

std::string Describe(const TDialogFile& file) {
  return Printable(archive::ShortenDialogPath(file.Name)) + "  " + archive::DialogSizeAndDate(file.Size, file.Date);
}

}  // namespace

bool TConsoleTerminal::Interactive() { return StdinIsTerminal(); }

void TConsoleTerminal::Write(const std::string& text) { std::cerr << os::Utf8FromCp1252(text) << std::flush; }

bool TConsoleTerminal::ReadLine(std::string& line, bool masked) { return ReadTerminalLine(line, masked); }

void TTerminalDialogs::Write(const std::string& text) {
  if (beforeAsking_) beforeAsking_();
  terminal_.Write(text);
}

bool TTerminalDialogs::ReadAnswer(std::string& answer, bool masked) {
  for (;;) {
    std::string typed;
    if (!terminal_.ReadLine(typed, masked) || Interrupted()) return false;
    if (!os::FirstCharacterOutsideCp1252(typed)) {
      answer = os::Cp1252FromUtf8(typed);
      return true;
    }
    Write(Es("La respuesta tiene caracteres que faltan en la página de códigos 1252 de los paquetes; "
             "escríbala de nuevo: "));
  }
}

bool TTerminalDialogs::Ask(const std::string& caption, const std::string& prompt, std::string& value, bool masked) {
  if (!terminal_.Interactive()) return false;
  std::string question = Bracketed(caption) + prompt;
  if (!masked && !value.empty()) question += " [" + value + "]";
  Write(question + " ");
  std::string answer;
  if (!ReadAnswer(answer, masked)) return false;
  if (!answer.empty() || masked) value = answer;
  return true;
}

bool TTerminalDialogs::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  return Ask(caption, prompt, value, false);
}

bool TTerminalDialogs::InputPassword(const std::string& caption, const std::string& prompt, std::string& value) {
  return Ask(caption, prompt, value, true);
}

TDialogAnswer TTerminalDialogs::Choose(const std::string& question, bool withYesToAll, bool withCancel,
                                       TDialogAnswer fallback) {
  if (!terminal_.Interactive()) return fallback;
  std::vector<TButton> buttons{Button(Texts.Yes, TDialogAnswer::Yes)};
  if (withYesToAll) buttons.push_back(Button(Texts.YesToAll, TDialogAnswer::YesToAll));
  buttons.push_back(Button(Texts.No, TDialogAnswer::No));
  if (withCancel) buttons.push_back(Button(Texts.Cancel, TDialogAnswer::Cancel));
  std::string choices;
  for (const TButton& b : buttons) choices += (choices.empty() ? "" : " / ") + b.Text + " (" + b.Key + ")";
  for (;;) {
    Write(question + choices + "? ");
    std::string answer;
    if (!ReadAnswer(answer, false)) return fallback;
    if (answer.size() == 1)
      for (const TButton& b : buttons)
        if (std::tolower(static_cast<unsigned char>(answer[0])) == b.Key) return b.Answer;
  }
}

TDialogAnswer TTerminalDialogs::AskOverwrite(const TDialogFile& existing, const TDialogFile& incoming) {
  std::string question = Bracketed(Texts.ConfirmFileOverwrite) + "\n  " + Texts.ReplaceFile + " " + Describe(existing) +
                         "\n  " + Texts.WithFile + " " + Describe(incoming) + "\n";
  return Choose(question, true, true, TDialogAnswer::Cancel);
}

TDialogAnswer TTerminalDialogs::AskContinue(const std::string& errorMessage, const TDialogFile& entry) {
  std::string question = Bracketed(Texts.Confirmation) + "\n  " + Texts.Error + " : " + Printable(errorMessage) +
                         "\n  " + Texts.AFile + " : " + Describe(entry) + "\n" + Texts.CanContinue + " ";
  return Choose(question, true, false, TDialogAnswer::No);
}

std::string TTerminalDialogs::Caption(TMessageKind kind) const {
  switch (kind) {
    case TMessageKind::Warning: return Texts.Warning;
    case TMessageKind::Error: return Texts.Error;
    case TMessageKind::Confirmation: return Texts.Confirmation;
    case TMessageKind::Information: break;
  }
  return Texts.Information;
}

void TTerminalDialogs::ShowMessageBox(const std::string& text, TMessageKind kind) {
  Write(Bracketed(Caption(kind)) + text + "\n");
}

void AttachDialogs(TArchiverRoot& component, TTerminalDialogs& dialogs, TTerminal& terminal) {
  component.SetDialogs(terminal.Interactive() ? &dialogs : nullptr);
}
