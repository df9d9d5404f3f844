// The engine's dialogs behind an interface: the window code provides the Win32 ones,
// quorpack a terminal one. An extractor without dialogs refuses every prompt (see
// TCustomExtractor), so nothing ever waits for an answer that cannot come.
#pragma once
#include <cstdint>
#include <string>

#include "archive/format.h"

namespace archive {

// Button and caption texts, copied from the component's messages whenever they are applied.
struct EngineDialogTexts {
  std::string Ok, Cancel, Information, Warning, Confirmation, Error, Yes, YesToAll, No, AFile, CanContinue, ReplaceFile,
      WithFile, ConfirmFileOverwrite;
};

// What the overwrite and error dialogs show of a file.
struct DialogFile {
  std::string Name;
  int64_t Size = 0;
  TDateTime Date = 0;
};

enum class MessageKind { Warning, Error, Confirmation, Information };
enum class DialogAnswer { Yes, YesToAll, No, Cancel };

class EngineDialogsBase {
 public:
  virtual ~EngineDialogsBase() = default;

  virtual void ApplyTexts(const EngineDialogTexts& texts) { Texts = texts; }

  // Input dialog (edit of up to 512 characters): true and Value on Ok, false on Cancel.
  virtual bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) = 0;
  // The same with a masked edit field.
  virtual bool InputPassword(const std::string& caption, const std::string& prompt, std::string& value) = 0;
  // Overwrite dialog (title ConfirmFileOverwrite): Yes, YesToAll, No or Cancel.
  virtual DialogAnswer AskOverwrite(const DialogFile& existing, const DialogFile& incoming) = 0;
  // Error dialog (title Confirmation): Yes, YesToAll or No (closing it is No).
  virtual DialogAnswer AskContinue(const std::string& errorMessage, const DialogFile& entry) = 0;
  // Task-modal message box with an OK button, captioned by its kind.
  virtual void ShowMessageBox(const std::string& text, MessageKind kind) = 0;

  const EngineDialogTexts& GetTexts() const { return Texts; }

 protected:
  EngineDialogTexts Texts;
};

// "%.0n bytes  %s": the size with thousands separators, two blanks, the date and time.
std::string DialogSizeAndDate(int64_t size, TDateTime date);
// A path of 50 characters or more shortened for a dialog label.
std::string ShortenDialogPath(const std::string& path);

}  // namespace archive
