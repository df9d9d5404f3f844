// The block inflate accepts and refuses what zlib's one-call inflate does, with the same
// bytes, on the usual faults of a block.
#include "archive/inflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

std::string Compressed(const std::string& data, int level) {
  // compressBound gives the worst-case output size, so compress2 never fails for lack of room; the
  // string is then cut to the size compress2 reports.
  std::string out(compressBound(static_cast<uLong>(data.size())), '\0');
  uLongf size = static_cast<uLongf>(out.size());
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                      static_cast<uLong>(data.size()), level),
            Z_OK);
  out.resize(size);
  return out;
}

// zlib's answer, as the engine asked it before: one inflate(Z_FINISH), success at the end.
bool ZlibInflates(const std::string& stream, size_t capacity) {
  // One byte more than the capacity, so a zero capacity still has a real buffer pointer; avail_out
  // offers only the capacity, so the extra byte is never written.
  std::vector<uint8_t> out(capacity + 1);
  z_stream z{};
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(capacity);
  if (inflateInit(&z) != Z_OK) return false;
  // With Z_FINISH and everything handed in at once, only Z_STREAM_END means the whole stream was
  // read, its Adler-32 matched and the output fit; a full buffer or a cut stream gives another
  // code. Bytes after the trailer are left unread and do not stop Z_STREAM_END.
  const int result = inflate(&z, Z_FINISH);
  inflateEnd(&z);
  return result == Z_STREAM_END;
}

bool Inflates(const std::string& stream, size_t capacity, std::string* plain = nullptr) {
  std::vector<uint8_t> out(capacity + 1);
  size_t produced = 0;
  const bool ok = archive::InflateBlock(reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), out.data(),
                                        capacity, produced);
  // The output is copied only on success and only up to produced, so a refused block leaves plain
  // as the caller had it.
  if (ok && plain != nullptr) plain->assign(reinterpret_cast<const char*>(out.data()), produced);
  return ok;
}

std::string Text(size_t size) {
  std::string text;
  // The resize cuts the last line wherever the size falls, so the text has exactly the asked
  // length.
  for (size_t i = 0; text.size() < size; ++i) text += "asiento " + std::to_string(i * 7919 % 1000) + " debe haber\n";
  text.resize(size);
  return text;
}

TEST(InflateBlock, AgreesWithZlibOnTheFaultsOfABlock) {
  const std::string text = Text(70000);
  const std::string level9 = Compressed(text, 9);
  std::string badAdler = level9;
  // The last byte is the low byte of the Adler-32 trailer, so one flipped bit makes the checksum
  // disagree with the data.
  badAdler.back() = static_cast<char>(badAdler.back() ^ 1);
  std::string badHeader = level9;
  // Changing the second byte by one bit changes CMF*256+FLG by a power of two below 256, which can
  // never keep it a multiple of 31, so the header check fails.
  badHeader[1] = static_cast<char>(badHeader[1] ^ 1);
  // The stream under another first header byte, the check bits of the second made right.
  auto withMethod = [&](uint8_t cmf) {
    std::string stream = level9;
    stream[0] = static_cast<char>(cmf);
    // FLG is chosen to make CMF*256+FLG a multiple of 31. For 0x88: 136*256 = 34816, 34816 % 31 =
    // 3, so FLG = 28 and 34844 = 31*1124. A remainder of 0 gives 31, which still divides and stays
    // below the FDICT bit.
    stream[1] = static_cast<char>(31 - cmf * 256 % 31);
    return stream;
  };
  std::string presetDictionary = level9;  // FDICT set, the check bits kept right
  presetDictionary[1] = static_cast<char>(0xF9);
  struct Case {
    const char* Name;
    std::string Stream;
    size_t Capacity;
    // The expected verdict for both zlib and the block inflate; zlib's verdict is asserted first,
    // so each row is checked against zlib before it judges the block inflate.
    bool Accepted;
  } cases[] = {
      {"level 9, room to spare", level9, text.size() + 100, true},
      {"level 9, exact room", level9, text.size(), true},
      {"level 1", Compressed(text, 1), text.size(), true},
      {"stored blocks (level 0)", Compressed(text, 0), text.size(), true},
      {"bytes after the Adler-32", level9 + "resto", text.size(), true},
      {"one byte short of room", level9, text.size() - 1, false},
      {"Adler-32 wrong", badAdler, text.size(), false},
      {"header check wrong", badHeader, text.size(), false},
      {"preset dictionary asked for", presetDictionary, text.size(), false},
      {"method other than deflate", withMethod(0x77), text.size(), false},
      {"window larger than 32 KiB", withMethod(0x88), text.size(), false},
      {"cut before the Adler-32 ends", level9.substr(0, level9.size() - 1), text.size(), false},
      {"cut in the middle", level9.substr(0, level9.size() / 2), text.size(), false},
      {"empty input", "", text.size(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_EQ(ZlibInflates(c.Stream, c.Capacity), c.Accepted);
    std::string plain;
    EXPECT_EQ(Inflates(c.Stream, c.Capacity, &plain), c.Accepted);
    if (c.Accepted) {
      // The text is compared only for accepted streams, since plain stays empty on refusal.
      EXPECT_EQ(plain, text);
    }
  }
  std::string empty;
  // An empty text still compresses to a header, an empty block and a trailer; with zero capacity
  // the call must succeed and produce nothing.
  EXPECT_TRUE(Inflates(Compressed("", 9), 0, &empty));
  EXPECT_EQ(empty, "");
}

}  // namespace
