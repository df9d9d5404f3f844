// The extractor's own dialogs on Win32: the input and password prompts, the overwrite
// and error questions and the task-modal message box. Each is a dialog built from an
// in-memory template, so every label, edit and button is a real child window; the
// dialogs are centred on the desktop, owned by the active window, and carry the texts
// the component applies.
#pragma once
#include "archive/engine_dialogs.h"

class Win32EngineDialogs : public archive::EngineDialogsBase {
 public:
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
  bool InputPassword(const std::string& caption, const std::string& prompt, std::string& value) override;
  archive::DialogAnswer AskOverwrite(const archive::DialogFile& existing, const archive::DialogFile& incoming) override;
  archive::DialogAnswer AskContinue(const std::string& errorMessage, const archive::DialogFile& entry) override;
  void ShowMessageBox(const std::string& text, archive::MessageKind kind) override;
};
