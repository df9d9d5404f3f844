// The engine's user-visible texts. The built-in table is Spanish whatever the language.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>

#include "archive/extractor_types.h"

namespace archive {

class TMessages {
 public:
  TMessages() { ApplyBuiltIn(); }
  virtual ~TMessages() = default;
  // Restores the built-in texts (every language yields the same table).
  virtual void ApplyBuiltIn();

  std::string BadSignature, FileNameNeeded, SystemMessage, AcceptArchiveFailed, EnterCryptKey, EnterDecryptKey,
      KeyTooShort, ConfirmCryptKey, KeyNotConfirmed, ArchiveIsReadOnly, CanNotCreateArchive, CannotCreateDir,
      SelectADirectory, Ok, Cancel, Information, Warning, Confirmation, Error, CanNotBuildTempFileName, Yes, YesToAll,
      No, AFile, CanContinue, UnknownVersion, CannotCreateFile, CannotOpenFile, ArchiverBusy;
};

class TExtrMessages : public TMessages {
 public:
  TExtrMessages() { ApplyBuiltIn(); }
  void ApplyBuiltIn() override;

  std::string CouldNotUncompressBlock, AskOverwrite, NeedExtractPath, InsertDisk, LocateSegment, WrongSegment,
      InsertLastSegment, LocateLastSegment, WrongLastSegment, WrongNextSegment, BadCRC, BadKey, ReplaceFile, WithFile,
      ConfirmFileOverwrite, ExtractingFile, LoadingArchiveContnent, UncompressingSolidArchive, CheckingFile;
};

// Fills %s, %d and %x of a message with the arguments in order ("%%" is a percent sign).
// Message texts may be replaced by the application, so they are never handed to printf:
// a placeholder without an argument stays as it is, an argument of the other kind is
// converted.
using FormatArg = std::variant<std::string, int64_t>;
std::string FormatText(const std::string& pattern, std::initializer_list<FormatArg> args);

}  // namespace archive
