// Pieces of the reliability tests (hostile packages, faults, cancellation): field bytes
// for patching, the files of a folder tree, and how one extraction ended.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "archive/block_encoder.h"
#include "archive/byte_io.h"
#include "archive/exceptions.h"
#include "archive/extractor.h"
#include "archive/format.h"
#include "archive/reals.h"
#include "os/fs.h"
#include "tests/unit/archive/archive_fixture.h"

namespace archive_test {

// In a solid package, from the archive's start: the first block checksum of the solid
// entry, the catalogue's only entry.
inline int64_t SolidBlockCheckAt() {
  return static_cast<int64_t>(archive::kHeaderFixedSize + archive::kEntryFixedSize +
                              archive::ArchiveOptions().SolidEntryName.size() + archive::kBlockCheckAt);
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

// A package of one entry in one block, assembled from the format's own pieces, with the
// block open to damage; enciphered with any key that is not empty (the writer refuses
// keys the cipher would drop).
inline void WriteOneBlockPackage(const std::string& path, const std::string& key, const std::vector<uint8_t>& content,
                                 const std::function<void(std::vector<uint8_t>&)>& damage = {},
                                 int32_t blockSize = archive::kDefaultBlockSize) {
  std::vector<uint8_t> block;
  archive::BlockEncoder(blockSize, {9}, key).Encode(content.data(), content.size(), block);
  if (damage) damage(block);
  archive::TFileEntry entry;
  entry.Name = "a.txt";
  entry.FileDate = ReferenceFileDate();
  entry.Attributes = os::faArchive;
  entry.Segment = 1;
  entry.EntryOffset = archive::kHeaderFixedSize;
  entry.Flags = archive::efOwnEntry | archive::efLastPart | (key.empty() ? 0 : archive::efEncrypted);
  entry.Size = entry.PartSize = static_cast<int32_t>(content.size());
  entry.StoredSize = entry.PartStoredSize = static_cast<int32_t>(block.size());
  archive::TArchiveHeader header;
  header.Signature = archive::kSignature;
  header.Version = 1;
  header.BlockSize = blockSize;
  header.SegmentNumber = 1;
  header.HeaderFlags = archive::hfOwnArchive | archive::hfLastSegment;
  header.SegmentSize = static_cast<int32_t>(archive::kHeaderFixedSize + entry.DiskSize() + block.size());
  header.Totals = header.SegmentTotals = archive::TTotals::Make(1, static_cast<double>(content.size()), block.size());
  std::vector<uint8_t> bytes = archive::SerializeHeader(header);
  std::vector<uint8_t> e = archive::SerializeEntry(entry);
  bytes.insert(bytes.end(), e.begin(), e.end());
  bytes.insert(bytes.end(), block.begin(), block.end());
  WriteFile(path, std::string(bytes.begin(), bytes.end()));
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
struct Outcome {
  std::string Where;
  std::string Text;
  int OnErrorCalls = 0;
};

inline std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << o.Where << " \"" << o.Text << "\" (OnError " << o.OnErrorCalls << "x)";
}

inline Outcome OpenAndExtract(archive::TExtractor& x) {
  Outcome outcome;
  x.OnError = [&](archive::TObject*, const Exception& e, const archive::TFileEntry&, archive::TErrorAction& action) {
    ++outcome.OnErrorCalls;
    outcome.Text = e.Message;
    action = archive::eaAbort;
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
