/*
 * Reads a whole package into memory and walks its one segment with the format's parsers. Each
 * stored block is recorded as a pointer into the file buffer with its length, compression flag and
 * checksum. The trailer locates the segment, the header gives block size and segment size, and
 * each file entry is followed by its blocks.
 */
#include "bench/package_blocks.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "archive/byte_io.h"
#include "archive/format.h"
#include "archive/trailer.h"

namespace bench {

PackageBlocks LoadPackageBlocks(const std::string& path) {
  PackageBlocks package;
  std::ifstream in(path, std::ios::binary);
  package.File.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const uint8_t* p = package.File.data();
  const size_t size = package.File.size();
  // The magic sits eight bytes from the end and the segment's start offset in the last four.
  if (size < archive::kTrailerSize || archive::GetInt32(p + size - 8) != archive::kTrailerMagic)
    throw std::runtime_error("no trailer: " + path);
  const size_t start = static_cast<size_t>(archive::GetInt32(p + size - 4));
  archive::TArchiveHeader header;
  archive::ParseHeaderLead(p + start, header);
  const int32_t commentLength = archive::ParseHeaderBody(p + start, header);
  package.BlockSize = header.BlockSize;
  const size_t end = start + static_cast<size_t>(header.SegmentSize);
  // Entries begin after the fixed header and its comment, and run to start plus SegmentSize.
  for (size_t at = start + archive::kHeaderFixedSize + static_cast<size_t>(commentLength); at < end;) {
    archive::TFileEntry entry;
    const size_t nameLength = static_cast<size_t>(archive::ParseEntryNameLength(p + at));
    // An entry's fixed fields follow its name, so the name length is read first.
    archive::ParseEntryFields(p + at + archive::kEntryNameAt + nameLength, entry);
    package.DataBytes += entry.Size;
    at += archive::kEntryFixedSize + nameLength;
    // PartStoredSize bytes of blocks follow each entry; each block is its header and then
    // StoredLength bytes.
    const size_t partEnd = at + static_cast<size_t>(entry.PartStoredSize);
    while (at < partEnd) {
      archive::BlockHeader block = archive::ParseBlockHeader(p + at);
      package.Blocks.push_back({p + at + archive::kBlockHeaderSize, static_cast<size_t>(block.StoredLength()),
                                block.Compressed(), block.BlockCheck});
      at += archive::kBlockHeaderSize + static_cast<size_t>(block.StoredLength());
    }
  }
  // Returning the local moves or elides it, so File's buffer stays where the block pointers point.
  return package;
}

}  // namespace bench
