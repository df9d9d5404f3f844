// The block encoder's choice of stream: with zopfli, zopfli's stream when it is shorter
// than libdeflate's, read back by zlib's own uncompress, and the raw bytes when neither
// stream is shorter than the data.
#include <gtest/gtest.h>
#include <zlib.h>

#include "archive/block_encoder.h"
#include "archive/checksum.h"
#include "archive/format.h"
#include "tests/unit/archive/archive_fixture.h"

namespace {

using namespace archive_test;

// The data a block holds: its stream inflated by zlib's uncompress, or its raw bytes.
std::vector<uint8_t> Plain(const std::vector<uint8_t>& block, size_t size) {
  const archive::BlockHeader head = archive::ParseBlockHeader(block.data());
  const uint8_t* body = block.data() + archive::kBlockHeaderSize;
  const size_t stored = block.size() - archive::kBlockHeaderSize;
  EXPECT_EQ(static_cast<size_t>(head.StoredLength()), stored);
  EXPECT_EQ(head.BlockCheck, archive::BlockChecksum(body, stored));
  if (!head.Compressed()) return {body, body + stored};
  std::vector<uint8_t> out(size);
  uLongf produced = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(out.data(), &produced, body, static_cast<uLong>(stored)), Z_OK);
  out.resize(produced);
  return out;
}

TEST(BlockEncoder, ZopfliKeepsTheShorterStreamWhichZlibReads) {
  struct Case {
    const char* Name;
    std::vector<uint8_t> Data;
    bool Raw;  // else zopfli's stream is shorter than libdeflate's on this data
  };
  const Case cases[] = {
      {"text block", TextContent(65536, 1), false},
      {"short text", TextContent(200, 2), false},
      {"noise", NoiseContent(65536, 3), true},
  };
  archive::BlockEncoder deflate(65536, {12, false}, ""), strongest(65536, {12, true}, "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<uint8_t> fast, best;
    deflate.Encode(c.Data.data(), c.Data.size(), fast);
    strongest.Encode(c.Data.data(), c.Data.size(), best);
    EXPECT_EQ(Plain(best, c.Data.size()), c.Data);
    EXPECT_EQ(Plain(fast, c.Data.size()), c.Data);
    EXPECT_EQ(archive::ParseBlockHeader(best.data()).Compressed(), !c.Raw);
    if (c.Raw)
      EXPECT_EQ(best, fast);
    else
      EXPECT_LT(best.size(), fast.size());
  }
}

}  // namespace
