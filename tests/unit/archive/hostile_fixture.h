// Pieces of the reliability tests (hostile packages, faults, cancellation): field bytes
// for patching, the files of a folder tree, and how one extraction ended.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "archive/byte_io.h"
#include "archive/exceptions.h"
#include "archive/extractor.h"
#include "archive/reals.h"
#include "os/fs.h"
#include "tests/unit/archive/archive_fixture.h"

namespace archive_test {

// In a solid package, from the archive's start: the first block checksum of the solid
// entry, the catalogue's only entry.
inline int64_t SolidBlockCheckAt() {
  return static_cast<int64_t>(archive::kHeaderFixedSize + archive::kEntryFixedSize +
                              archive::TArchiveOptions().SolidEntryName.size() + archive::kBlockCheckAt);
}

inline std::vector<uint8_t> Int32Bytes(int64_t value) {
  std::vector<uint8_t> bytes(4);
  archive::PutInt32(bytes.data(), static_cast<int32_t>(value));
  return bytes;
}

inline std::vector<uint8_t> ExtendedBytes(double value) {
  std::vector<uint8_t> bytes(10);
  archive::EncodeExtended(value, bytes.data());
  return bytes;
}

// Every file and folder below Folder, as paths relative to it ("a\b.txt", "a\").
inline std::set<std::string> ListTree(const std::string& folder, const std::string& prefix = "") {
  std::set<std::string> out;
  os::Finder finder(folder + "\\*");
  os::FindData entry;
  while (finder.Next(entry)) {
    const std::string relative = prefix + entry.Name;
    if (entry.Attributes & os::faDirectory) {
      out.insert(relative + "\\");
      std::set<std::string> inner = ListTree(folder + "\\" + entry.Name, relative + "\\");
      out.insert(inner.begin(), inner.end());
    } else {
      out.insert(relative);
    }
  }
  return out;
}

// How Open + ExtractAll ended: "open" (Open failed), "catalogue" (the failure left
// ExtractAll without OnError: header, entry, segment), "file" (OnError was told and the
// handler stopped with eaAbort), "done". Text is the failure's message.
struct TOutcome {
  std::string Where;
  std::string Text;
  int OnErrorCalls = 0;
};

inline std::ostream& operator<<(std::ostream& out, const TOutcome& o) {
  return out << o.Where << " \"" << o.Text << "\" (OnError " << o.OnErrorCalls << "x)";
}

inline TOutcome OpenAndExtract(TExtractor& x) {
  TOutcome outcome;
  x.OnError = [&](TObject*, const Exception& e, const TFileEntry&, TErrorAction& action) {
    ++outcome.OnErrorCalls;
    outcome.Text = e.Message;
    action = eaAbort;
  };
  try {
    x.Open();
    x.ExtractAll();
    outcome.Where = "done";
  } catch (const EAbort&) {
    outcome.Where = "file";
  } catch (const Exception& e) {
    outcome.Where = x.IsOpen() ? "catalogue" : "open";
    outcome.Text = e.Message;
  }
  x.OnError = nullptr;  // it refers to this function's outcome
  return outcome;
}

}  // namespace archive_test
