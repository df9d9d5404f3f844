// Shared pieces of the archive tests: file contents, a reference-like package built by the
// project's writer, scripted engine dialogs and an event recorder.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "archive/engine_dialogs.h"
#include "archive/extractor.h"
#include "archive/reals.h"
#include "archive/writer.h"
#include "os/datetime.h"
#include "os/file.h"
#include "tests/support/content.h"
#include "tests/support/test_package.h"
#include "tests/unit/os/temp_dir.h"

namespace archive_test {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

inline std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

inline std::string ReadAll(const std::string& path) { return ReadFile(path); }

// Deterministic contents: text-like (compresses well) or noise (does not compress).
using test_support::NoiseContent;
using test_support::TextContent;

inline os::TDateTime DateTime(int year, int month, int day, int hour, int minute, int second) {
  os::DateTimeParts parts{year, month, day, hour, minute, second, 0};
  os::TDateTime value = 0;
  EXPECT_TRUE(os::EncodeDateTime(parts, value));
  return value;
}

// The tax-form package of the product line, rebuilt: five files under "390-12\" in 25
// blocks of 65536 bytes (the first file in one block), header values of the original.
struct ReferenceFile {
  std::string Name;
  std::vector<uint8_t> Content;
  int32_t Attributes;
  char UserTag;
};

inline std::vector<ReferenceFile> ReferenceFiles() {
  return {
      {"390-12\\Esquema_2012.XMD", TextContent(24724, 1), 0x2021, 'R'},
      {"390-12\\iva.jar", NoiseContent(655360, 2), 0x2020, 'R'},  // ten raw blocks
      {"390-12\\Ayuda390.pdf", TextContent(393316, 3), 0x2020, 'R'},
      {"390-12\\Modelo390.dll", TextContent(196808, 4), 0x2020, 'R'},
      {"390-12\\_ QUOR390.INI _", TextContent(185785, 5), 0x2021, 'R'},
  };
}

// The first FileDate of the reference walk: bytes 00 20 01 DF BC 7E 44 A1 0E 40.
inline os::TDateTime ReferenceFileDate() {
  const uint8_t bytes[10] = {0x00, 0x20, 0x01, 0xDF, 0xBC, 0x7E, 0x44, 0xA1, 0x0E, 0x40};
  return archive::DecodeExtended(bytes);
}

inline archive::ArchiveOptions ReferenceOptions() {
  archive::ArchiveOptions options;
  options.ArchiveId = 27229046;
  options.ProgramCode = "AEAT-390";
  options.ProgramVersion = 1.2;
  options.ProgramDate = 0xE235;
  options.PackageCode = "AEAT-390-12";
  options.PackageDate = DateTime(2013, 1, 21, 0, 0, 0);
  options.Stub = Bytes(std::string("MZ") + std::string(4094, '\x90'));
  options.PackagingBlock.assign(477, 0);
  return options;
}

// Writes the reference-like package (or a variant of its options) and returns its start S.
inline int64_t WriteReferencePackage(const std::string& path,
                                     const archive::ArchiveOptions& options = ReferenceOptions()) {
  std::vector<test_support::TestEntry> entries;
  for (const ReferenceFile& file : ReferenceFiles())
    entries.push_back({file.Name, file.Content, file.Attributes, static_cast<uint8_t>(file.UserTag)});
  return test_support::WriteTestPackage(path, options, entries, ReferenceFileDate()).Start;
}

// Writes a package of the given files (name -> content), all dated ReferenceFileDate() and
// tagged 'R'.
inline int64_t WritePackage(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files,
                            archive::ArchiveOptions options = archive::ArchiveOptions()) {
  std::vector<test_support::TestEntry> entries;
  for (const auto& [name, content] : files) entries.push_back({name, Bytes(content), 0x20, 'R'});
  return test_support::WriteTestPackage(path, options, entries, ReferenceFileDate()).Start;
}

using FileContents = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// Writes a package of the given files (name -> bytes), all dated ReferenceFileDate():
// its archive start and its files, first file first.
inline test_support::WrittenPackage WriteFiles(const std::string& path, const FileContents& files,
                                               const archive::ArchiveOptions& options) {
  std::vector<test_support::TestEntry> entries;
  for (const auto& [name, content] : files) entries.push_back({name, content});
  return test_support::WriteTestPackage(path, options, entries, ReferenceFileDate());
}

inline int64_t WriteFilesPackage(const std::string& path, const FileContents& files,
                                 const archive::ArchiveOptions& options = archive::ArchiveOptions()) {
  return WriteFiles(path, files, options).Start;
}

// Answers the engine's prompts from a script and records what it was asked.
class ScriptedDialogs : public archive::EngineDialogsBase {
 public:
  std::deque<std::pair<bool, std::string>> Inputs;  // answers of InputQuery and InputPassword
  std::deque<archive::DialogAnswer> Answers;        // answers of the overwrite and error dialogs
  std::vector<std::string> Prompts;                 // every prompt, question and message box
  std::vector<std::string> MessageBoxes;

  bool InputQuery(const std::string&, const std::string& prompt, std::string& value) override {
    return Input(prompt, value);
  }
  bool InputPassword(const std::string&, const std::string& prompt, std::string& value) override {
    return Input(prompt, value);
  }
  archive::DialogAnswer AskOverwrite(const archive::DialogFile& existing, const archive::DialogFile&) override {
    Prompts.push_back("overwrite " + existing.Name);
    return Next();
  }
  archive::DialogAnswer AskContinue(const std::string& message, const archive::DialogFile&) override {
    Prompts.push_back("error " + message);
    return Next();
  }
  void ShowMessageBox(const std::string& text, archive::MessageKind) override {
    Prompts.push_back(text);
    MessageBoxes.push_back(text);
  }

 private:
  bool Input(const std::string& prompt, std::string& value) {
    Prompts.push_back(prompt);
    if (Inputs.empty()) return false;
    auto [ok, answer] = Inputs.front();
    Inputs.pop_front();
    value = answer;
    return ok;
  }
  archive::DialogAnswer Next() {
    if (Answers.empty()) return archive::DialogAnswer::Cancel;
    archive::DialogAnswer answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
};

// Records the events of an extractor in order ("progress 0", "extract NAME", ...).
struct EventLog {
  std::vector<std::string> Events;
  std::vector<int> Progress;

  void Attach(archive::TExtractor& x) {
    x.OnBeforeOpen = [this](archive::TObject*) { Events.push_back("beforeOpen"); };
    x.OnAfterOpen = [this](archive::TObject*) { Events.push_back("afterOpen"); };
    x.OnBeforeClose = [this](archive::TObject*) { Events.push_back("beforeClose"); };
    x.OnAfterClose = [this](archive::TObject*) { Events.push_back("afterClose"); };
    x.OnStartOperation = [this](archive::TObject*) { Events.push_back("start"); };
    x.OnFinishOperation = [this](archive::TObject*) { Events.push_back("finish"); };
    x.OnFileProgress = [this](archive::TObject*, int percent) { Progress.push_back(percent); };
    x.OnExtractFile = [this](archive::TObject*, const archive::TFileEntry& e, std::string&, bool&) {
      Events.push_back("extract " + e.Name);
    };
    x.OnFileExtracted = [this](archive::TObject*, const archive::TFileEntry& e, const std::string&) {
      Events.push_back("extracted " + e.Name);
    };
    x.OnEnumeration = [this](archive::TObject*, const archive::TFileEntry& e) { Events.push_back("entry " + e.Name); };
    x.OnError = [this](archive::TObject*, const Exception& e, const archive::TFileEntry&, archive::TErrorAction&) {
      Events.push_back("error " + e.Message);
    };
  }
  size_t Count(const std::string& prefix) const {
    size_t n = 0;
    for (const std::string& e : Events) n += e.rfind(prefix, 0) == 0;
    return n;
  }
};

// Every name in a folder, sorted.
inline std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  os::Finder finder(folder + "\\*");
  os::FindData found;
  while (finder.Next(found)) names.push_back(found.Name);
  std::sort(names.begin(), names.end());
  return names;
}

// The text of the exception an action ends in, "" when it succeeds.
inline std::string FailureText(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message;
  }
  return "";
}

// The file's bytes, patched at Offset (for damaged packages).
inline void PatchFile(const std::string& path, int64_t offset, const std::vector<uint8_t>& bytes) {
  os::File file;
  ASSERT_TRUE(file.Open(path, os::Access::ReadWrite, os::Share::None, os::Disposition::OpenExisting));
  file.Seek(offset, os::Whence::Begin);
  file.Write(bytes.data(), bytes.size());
  file.Close();
}

// Open + ExtractAll with every error answered by going on: the errors' texts, in order.
inline std::vector<std::string> ExtractGoingOn(archive::TExtractor& x) {
  std::vector<std::string> errors;
  x.OnError = [&](archive::TObject*, const Exception& e, const archive::TFileEntry&, archive::TErrorAction& action) {
    errors.push_back(e.Message);
    action = archive::eaContinue;
  };
  x.Open();
  try {
    x.ExtractAll();
  } catch (const EAbort&) {
    // A failed commit ends the extraction whatever the answer: OperationResult tells.
  }
  x.OnError = nullptr;  // it refers to this function's list
  return errors;
}

}  // namespace archive_test
