// The engine's dialogs on a terminal: key and segment prompts, the overwrite and error
// questions and message boxes, asked on stderr and answered on stdin. A run without a
// terminal gets no dialogs at all (AttachDialogs), so that a prompt the engine cannot ask
// ends in the engine's own text instead of waiting for an answer that cannot come.
#pragma once
#include <functional>
#include <string>
#include <utility>

#include "archive/archiver_root.h"
#include "archive/engine_dialogs.h"

namespace quorpack {

// What the dialogs need of a terminal; tests provide a scripted one.
class TerminalDevice {
 public:
  virtual ~TerminalDevice() = default;
  // True when a person can answer (stdin is a terminal).
  virtual bool Interactive() = 0;
  // Shows code page 1252 text (prompts go to stderr, keeping stdout for results).
  virtual void Write(const std::string& text) = 0;
  // One answer line in UTF-8, as typed; false at the end of the input.
  virtual bool ReadLine(std::string& line, bool masked) = 0;
};

// The process's own terminal.
class ConsoleTerminal : public TerminalDevice {
 public:
  bool Interactive() override;
  void Write(const std::string& text) override;
  bool ReadLine(std::string& line, bool masked) override;
};

class TerminalDialogs : public archive::EngineDialogsBase {
 public:
  // BeforeAsking runs before anything is written to the terminal (the command's progress
  // bar clears its line there, so that a question starts on a line of its own).
  explicit TerminalDialogs(TerminalDevice& terminal, std::function<void()> beforeAsking = {})
      : terminal_(terminal), beforeAsking_(std::move(beforeAsking)) {}

  // The value comes in as the proposal; an empty answer keeps it.
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
  bool InputPassword(const std::string& caption, const std::string& prompt, std::string& value) override;
  archive::DialogAnswer AskOverwrite(const archive::DialogFile& existing, const archive::DialogFile& incoming) override;
  archive::DialogAnswer AskContinue(const std::string& errorMessage, const archive::DialogFile& entry) override;
  void ShowMessageBox(const std::string& text, archive::MessageKind kind) override;

 private:
  bool Ask(const std::string& caption, const std::string& prompt, std::string& value, bool masked);
  // Writes Text after BeforeAsking.
  void Write(const std::string& text);
  // One answer in code page 1252: asked again while it holds a character the code page
  // lacks (a key typed so would open nothing); false at the end of the input or on an
  // interrupt.
  bool ReadAnswer(std::string& answer, bool masked);
  // Asks until one of the buttons is chosen by its accelerator letter; the end of the
  // input answers Fallback.
  archive::DialogAnswer Choose(const std::string& question, bool withYesToAll, bool withCancel,
                               archive::DialogAnswer fallback);
  std::string Caption(archive::MessageKind kind) const;

  TerminalDevice& terminal_;
  std::function<void()> beforeAsking_;
};

// Gives Component the dialogs when the terminal is interactive, none otherwise.
void AttachDialogs(archive::TArchiverRoot& component, TerminalDialogs& dialogs, TerminalDevice& terminal);

}  // namespace quorpack
