/*
 * Runs the archive engine's dialogs as text on a terminal device. Every question goes through
 * Write, which first runs the beforeAsking callback. Every answer is read as UTF-8 and is accepted
 * only when it converts to code page 1252. Yes/no questions are built from button captions whose
 * ampersand letter becomes the key to type, and each question is asked again until one of those
 * keys is typed alone. When the device is not interactive or the input ends, questions return
 * false or their fallback answer without waiting.
 */
#include "tools/quorpack/terminal_dialogs.h"

#include <cctype>
#include <iostream>
#include <vector>

#include "os/text.h"
#include "tools/quorpack/console.h"
#include "tools/quorpack/interrupt.h"
#include "tools/quorpack/printable.h"

namespace quorpack {

namespace {

// "&Si" -> the button text without the ampersand and its accelerator letter.
struct AnswerButton {
  std::string Text;
  char Key;
  archive::DialogAnswer Answer;
};

// The letter after an ampersand becomes the key and the ampersand is dropped; without one, the
// first shown letter is the key, lower-cased either way. For example "&Si" shows "Si" with key
// 's', and "No" shows "No" with key 'n'. A trailing ampersand has no letter after it and stays in
// the text.
AnswerButton Button(const std::string& text, archive::DialogAnswer answer) {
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

std::string Describe(const archive::DialogFile& file) {
  return Printable(archive::ShortenDialogPath(file.Name)) + "  " + archive::DialogSizeAndDate(file.Size, file.Date);
}

}  // namespace

bool ConsoleTerminal::Interactive() { return StdinIsTerminal(); }

// Converts to UTF-8 for the console and flushes at once, so a prompt is visible before the read
// blocks.
void ConsoleTerminal::Write(const std::string& text) { std::cerr << os::Utf8FromCp1252(text) << std::flush; }

bool ConsoleTerminal::ReadLine(std::string& line, bool masked) { return ReadTerminalLine(line, masked); }

void TerminalDialogs::Write(const std::string& text) {
  // Runs before every write, not only the first, so a question repeated after a refused answer
  // also starts on a cleared line.
  if (beforeAsking_) beforeAsking_();
  terminal_.Write(text);
}

bool TerminalDialogs::ReadAnswer(std::string& answer, bool masked) {
  for (;;) {
    std::string typed;
    // An interrupt noticed after the line was read also counts as no answer.
    if (!terminal_.ReadLine(typed, masked) || Interrupted()) return false;
    // A line holding a character code page 1252 lacks is refused and asked for again, because its
    // converted text would differ from what was typed.
    if (!os::FirstCharacterOutsideCp1252(typed)) {
      answer = os::Cp1252FromUtf8(typed);
      return true;
    }
    Write(
        Es("La respuesta tiene caracteres que faltan en la página de códigos 1252 de los paquetes; "
           "escríbala de nuevo: "));
  }
}

bool TerminalDialogs::Ask(const std::string& caption, const std::string& prompt, std::string& value, bool masked) {
  if (!terminal_.Interactive()) return false;
  std::string question = Bracketed(caption) + prompt;
  // The current value is shown as the proposal only for plain input; a password is never echoed in
  // the prompt.
  if (!masked && !value.empty()) question += " [" + value + "]";
  Write(question + " ");
  std::string answer;
  if (!ReadAnswer(answer, masked)) return false;
  // An empty plain answer keeps the proposal, but an empty masked answer replaces it, so a
  // password can be cleared.
  if (!answer.empty() || masked) value = answer;
  return true;
}

bool TerminalDialogs::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  return Ask(caption, prompt, value, false);
}

bool TerminalDialogs::InputPassword(const std::string& caption, const std::string& prompt, std::string& value) {
  return Ask(caption, prompt, value, true);
}

archive::DialogAnswer TerminalDialogs::Choose(const std::string& question, bool withYesToAll, bool withCancel,
                                              archive::DialogAnswer fallback) {
  if (!terminal_.Interactive()) return fallback;
  std::vector<AnswerButton> buttons{Button(Texts.Yes, archive::DialogAnswer::Yes)};
  if (withYesToAll) buttons.push_back(Button(Texts.YesToAll, archive::DialogAnswer::YesToAll));
  buttons.push_back(Button(Texts.No, archive::DialogAnswer::No));
  if (withCancel) buttons.push_back(Button(Texts.Cancel, archive::DialogAnswer::Cancel));
  std::string choices;
  // With the buttons "&Si" and "&No" this builds "Si (s) / No (n)".
  for (const AnswerButton& b : buttons) choices += (choices.empty() ? "" : " / ") + b.Text + " (" + b.Key + ")";
  for (;;) {
    Write(question + choices + "? ");
    std::string answer;
    if (!ReadAnswer(answer, false)) return fallback;
    // Only a single character is matched, case-insensitively; anything else, an empty line
    // included, repeats the question.
    if (answer.size() == 1)
      for (const AnswerButton& b : buttons)
        if (std::tolower(static_cast<unsigned char>(answer[0])) == b.Key) return b.Answer;
  }
}

archive::DialogAnswer TerminalDialogs::AskOverwrite(const archive::DialogFile& existing,
                                                    const archive::DialogFile& incoming) {
  std::string question = Bracketed(Texts.ConfirmFileOverwrite) + "\n  " + Texts.ReplaceFile + " " + Describe(existing) +
                         "\n  " + Texts.WithFile + " " + Describe(incoming) + "\n";
  // The end of the input answers Cancel to an overwrite question.
  return Choose(question, true, true, archive::DialogAnswer::Cancel);
}

archive::DialogAnswer TerminalDialogs::AskContinue(const std::string& errorMessage, const archive::DialogFile& entry) {
  std::string question = Bracketed(Texts.Confirmation) + "\n  " + Texts.Error + " : " + Printable(errorMessage) +
                         "\n  " + Texts.AFile + " : " + Describe(entry) + "\n" + Texts.CanContinue + " ";
  // This question has no Cancel button, so the end of the input answers No.
  return Choose(question, true, false, archive::DialogAnswer::No);
}

std::string TerminalDialogs::Caption(archive::MessageKind kind) const {
  switch (kind) {
    case archive::MessageKind::Warning: return Texts.Warning;
    case archive::MessageKind::Error: return Texts.Error;
    case archive::MessageKind::Confirmation: return Texts.Confirmation;
    // Information, and any value the switch does not list, falls through to the caption after it.
    case archive::MessageKind::Information: break;
  }
  return Texts.Information;
}

void TerminalDialogs::ShowMessageBox(const std::string& text, archive::MessageKind kind) {
  Write(Bracketed(Caption(kind)) + text + "\n");
}

void AttachDialogs(archive::TArchiverRoot& component, TerminalDialogs& dialogs, TerminalDevice& terminal) {
  // The choice is made once, when the dialogs are attached, from whether the terminal is
  // interactive at that moment.
  component.SetDialogs(terminal.Interactive() ? &dialogs : nullptr);
}

}  // namespace quorpack
