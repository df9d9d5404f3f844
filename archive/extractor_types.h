// Enumerations and the option set of the extractor component.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

namespace archive {

// What the running operation of the reader does.
enum class OperationKind { None, Extracting, Enumerating, Verifying };
// OperationResult's values: orNone while an extraction prepares, orFailed from its entry
// loop on (and after a failure), orCompleted after it completed, orAborted after
// RequestAbort.
enum TOperationResult { orAborted = -2, orFailed = -1, orNone = 0, orCompleted = 1 };

enum TErrorAction { eaContinue, eaAbort, eaAsk };
enum TRestoreAction { raOverwrite, raSkip, raUpdate, raAsk, raExistingOnly, raUpdateExisting };
enum TLanguage {
  lgAutomatic,
  lgEnglish,
  lgFrench,
  lgChinese,
  lgPortuguese,
  lgGerman,
  lgItalian,
  lgRussian,
  lgSpanish,
  lgDanish,
  lgDutch,
  lgCzech,
};

enum TOption {
  oStoreEmptyFolders,
  oShowEmptyFolders,
  oCreateReadOnly,
  oCreateSolidArchives,
  oCompress,
  oCrypt,
  oEraseFirstDisk,
  oEraseNewDisk,
  oConfirmFileDeletion,
  oEnumerateAfterOpen,
  oIncludeStartingDirectory,
  oRecurseFolders,
  oOpenSingleSegment,
  oRestorePath,
  oSecureAccess,
  oWriteSFXCode,
  oEncryptFiles,
  oNoSpanning,
  oDoNotUpdateFirstSegment,
  oMaintainFileDirectory,
  oShowBusyMessage,
};

// A set of TOption values.
class TOptions {
 public:
  TOptions() = default;
  TOptions(std::initializer_list<TOption> options) {
    for (TOption o : options) Include(o);
  }
  bool Contains(TOption o) const { return (bits_ >> o) & 1; }
  TOptions& Include(TOption o) {
    bits_ |= uint32_t{1} << o;
    return *this;
  }
  TOptions& Exclude(TOption o) {
    bits_ &= ~(uint32_t{1} << o);
    return *this;
  }
  bool operator==(const TOptions&) const = default;

 private:
  uint32_t bits_ = 0;
};

// The component's default option set (also the installer window's).
inline TOptions DefaultOptions() {
  return {oStoreEmptyFolders, oCompress,    oEraseNewDisk, oConfirmFileDeletion,
          oRecurseFolders,    oRestorePath, oSecureAccess, oShowBusyMessage};
}

// The minimal object model of the components: a sender for events and a class name.
class TObject {
 public:
  virtual ~TObject() = default;
  virtual std::string ClassName() const { return "TObject"; }
};

}  // namespace archive
