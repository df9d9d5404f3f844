// The byte-level pieces of the format: checksum, the two real formats, the packed date,
// message formatting, segment names, dialog texts and the cipher's published vectors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "archive/checksum.h"
#include "archive/cipher.h"
#include "archive/engine_dialogs.h"
#include "archive/format.h"
#include "archive/messages.h"
#include "archive/reals.h"
#include "archive/segment_names.h"
#include "os/datetime.h"
#include "os/errors.h"
#include "os/text.h"

namespace {

// Reads the string two characters at a time as one hex byte, stepping over single spaces between
// pairs; the loop needs two characters left, so "4E F9" gives 0x4E, 0xF9 and a lone trailing digit
// is dropped.
std::vector<uint8_t> Hex(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

// Writes each byte as two uppercase hex digits from the high and low nibble, with one space
// between bytes and none at the end, which is the same form Hex reads; 0x4E becomes "4E", and n of
// 0 gives "".
std::string HexOf(const uint8_t* p, size_t n) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    if (i) out += ' ';
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

TEST(BlockChecksum, IndexesTheTableByByteOffset) {
  struct Case {
    std::string data;
    uint32_t check;
  };
  const Case cases[] = {
      {"abc", 0x932BC606},         // CRC-32 would give 352441C2
      {"", 0x00000000},            // NOT FFFFFFFF
      {"0123456789", 0x6F423FF8},  // computed by an independent implementation
  };
  // The string's raw bytes go straight to BlockChecksum, and the streamed data names the failing
  // case.
  for (const Case& c : cases)
    EXPECT_EQ(archive::BlockChecksum(reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size()), c.check)
        << c.data;
}

// Several blocks at once give each block's own checksum, whatever their lengths (a lane
// takes the next block when its own ends) and however many there are, more than the lanes
// included.
TEST(BlockChecksum, SeveralAtOnceMatchOneByOne) {
  // The sizes include 0, exactly 65536 and just past it, so blocks handled together end at
  // different points and a lane must move on to the next block.
  std::vector<std::vector<uint8_t>> blocks;
  uint32_t state = 7;
  for (size_t size : {0, 3, 17, 1000, 65536, 65536 + 655, 40000, 65536, 12345, 2, 5, 70, 4097}) {
    std::vector<uint8_t> block(size);
    // A linear congruential step seeded with 7 makes the bytes, keeping the top 8 bits of each
    // 32-bit state, so every run sees the same content.
    for (uint8_t& b : block) b = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
    blocks.push_back(block);
  }
  // Every contiguous run of the 13 blocks is checked, 91 runs with counts from 1 to 13, which
  // stays within the 16-entry arrays below.
  for (size_t first = 0; first < blocks.size(); ++first) {
    for (size_t count = 1; first + count <= blocks.size(); ++count) {
      const uint8_t* data[16];
      size_t sizes[16];
      uint32_t checks[16];
      for (size_t k = 0; k < count; ++k) {
        data[k] = blocks[first + k].data();
        sizes[k] = blocks[first + k].size();
      }
      // One call fills checks for the whole run, and each entry must equal the single-block result
      // for the same data.
      archive::BlockChecksums(data, sizes, count, checks);
      for (size_t k = 0; k < count; ++k)
        EXPECT_EQ(checks[k], archive::BlockChecksum(data[k], sizes[k])) << first << "+" << k << " of " << count;
    }
  }
}

TEST(Real48, DecodesAndEncodesExactly) {
  std::vector<uint8_t> version = Hex("81 9A 99 99 99 19");
  // 1.2 has no exact binary form, so decoding is compared within 1e-11, while encoding 1.2 must
  // give back the same six bytes.
  EXPECT_NEAR(archive::DecodeReal48(version.data()), 1.2, 1e-11);
  uint8_t encoded[6];
  archive::EncodeReal48(1.2, encoded);
  EXPECT_EQ(HexOf(encoded, 6), "81 9A 99 99 99 19");

  // Values with at most 40 significant bits survive the round trip exactly.
  for (double value : {0.0, 1.0, -2.5, 3.75, 1e10, -0.0009765625, 1.5 * std::ldexp(1.0, 120)}) {
    archive::EncodeReal48(value, encoded);
    EXPECT_EQ(archive::DecodeReal48(encoded), value) << value;
  }
  // An exponent byte of zero reads as 0.0 whatever the five mantissa bytes hold.
  std::vector<uint8_t> zeroExponent = Hex("00 FF FF FF FF FF");
  EXPECT_EQ(archive::DecodeReal48(zeroExponent.data()), 0.0);
  // Infinity and 2 to the 200th have no six-byte form and must throw rather than write bytes,
  // while 1.5 times 2 to the 120th above still round-trips.
  EXPECT_THROW(archive::EncodeReal48(std::numeric_limits<double>::infinity(), encoded), Exception);
  EXPECT_THROW(archive::EncodeReal48(std::ldexp(1.0, 200), encoded), Exception);
}

TEST(Extended, DecodesTheFileDateOfTheReferenceWalk) {
  std::vector<uint8_t> bytes = Hex("00 20 01 DF BC 7E 44 A1 0E 40");
  // The ten bytes decode to a day count that os::DecodeDateTime splits into 10 January 2013
  // 11:52:54; encoding that value again must give the same bytes.
  double date = archive::DecodeExtended(bytes.data());
  os::DateTimeParts parts;
  ASSERT_TRUE(os::DecodeDateTime(date, parts));
  EXPECT_EQ(parts.Year, 2013);
  EXPECT_EQ(parts.Month, 1);
  EXPECT_EQ(parts.Day, 10);
  EXPECT_EQ(parts.Hour, 11);
  EXPECT_EQ(parts.Minute, 52);
  EXPECT_EQ(parts.Second, 54);
  uint8_t encoded[10];
  archive::EncodeExtended(date, encoded);
  EXPECT_EQ(HexOf(encoded, 10), "00 20 01 DF BC 7E 44 A1 0E 40");
}

TEST(Extended, RoundTripsEveryDoubleKind) {
  struct Case {
    double value;
    const char* bytes;
  };
  const Case cases[] = {
      {0.0, "00 00 00 00 00 00 00 00 00 00"},       {1.0, "00 00 00 00 00 00 00 80 FF 3F"},
      {-2.0, "00 00 00 00 00 00 00 80 00 C0"},      {110.0, "00 00 00 00 00 00 00 DC 05 40"},
      {1455993.0, "00 00 00 00 00 C8 BB B1 13 40"},
  };
  uint8_t encoded[10];
  // Each listed value has a fixed ten-byte form, checked in both directions.
  for (const Case& c : cases) {
    archive::EncodeExtended(c.value, encoded);
    EXPECT_EQ(HexOf(encoded, 10), c.bytes) << c.value;
    EXPECT_EQ(archive::DecodeExtended(encoded), c.value) << c.value;
  }
  // Denormal, negative infinity, the largest double and a fractional date have no listed bytes and
  // only need to survive the round trip.
  for (double value : {std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::max(), 41284.495069444441}) {
    archive::EncodeExtended(value, encoded);
    EXPECT_EQ(archive::DecodeExtended(encoded), value) << value;
  }
  // Beyond the double range: infinity; below it: zero.
  std::vector<uint8_t> huge = Hex("00 00 00 00 00 00 00 80 FE 7F");
  std::vector<uint8_t> tiny = Hex("00 00 00 00 00 00 00 80 01 00");
  // Both patterns lie outside the double's exponent range, so decoding gives infinity for the
  // large one and zero for the small one instead of failing.
  EXPECT_TRUE(std::isinf(archive::DecodeExtended(huge.data())));
  EXPECT_EQ(archive::DecodeExtended(tiny.data()), 0.0);
}

TEST(ProgramDate, PacksDayMonthAndYear) {
  // 0xE235 reads as 21/1/2013, and packing that date gives the same word.
  archive::ProgramDateParts date = archive::DecodeProgramDate(0xE235);
  EXPECT_EQ(date.Day, 21);
  EXPECT_EQ(date.Month, 1);
  EXPECT_EQ(date.Year, 2013);
  EXPECT_EQ(archive::EncodeProgramDate(21, 1, 2013), 0xE235);
}

// The seven year bits are a window of 128 years: 1980..2027 read as they always have,
// the values below them continue with 2028..2107.
TEST(ProgramDate, YearsRunFrom1980To2107BothWays) {
  struct Case {
    uint16_t Word;
    int Day, Month, Year;
  };
  const Case cases[] = {
      {0xE235, 21, 1, 2013}, {0xA021, 1, 1, 1980}, {0xC6CF, 15, 6, 1999},  {0xFF9F, 31, 12, 2027},
      {0x0021, 1, 1, 2028},  {0x0061, 1, 3, 2028}, {0x9F9F, 31, 12, 2107},
  };
  // Each word must decode to its date and the date must pack back to the word, covering both ends
  // of each part of the window.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Year);
    const archive::ProgramDateParts date = archive::DecodeProgramDate(c.Word);
    EXPECT_EQ(date.Day, c.Day);
    EXPECT_EQ(date.Month, c.Month);
    EXPECT_EQ(date.Year, c.Year);
    EXPECT_EQ(archive::EncodeProgramDate(c.Day, c.Month, c.Year), c.Word);
  }
  // The all-zero word of a package without a date keeps its reading.
  const archive::ProgramDateParts none = archive::DecodeProgramDate(0);
  // A sum of zero shows that both day and month are zero.
  EXPECT_EQ(none.Day + none.Month, 0);
  EXPECT_EQ(none.Year, 1900);
  // Outside the window a date has no word.
  for (int year : {1900, 1979, 2108}) {
    // Years outside the window must throw an Exception whose text names the range; ADD_FAILURE
    // catches an encode that returns normally.
    try {
      archive::EncodeProgramDate(1, 1, year);
      ADD_FAILURE() << "encoded " << year;
    } catch (const Exception& e) {
      EXPECT_NE(e.Message.find("1980 y 2107"), std::string::npos) << e.Message;
    }
  }
}

TEST(FormatText, FillsPlaceholdersWithoutTrustingThePattern) {
  using archive::FormatText;
  EXPECT_EQ(FormatText(archive::TExtrMessages().ExtractingFile, {"a.txt", int64_t{24724}}), "Extrayendo a.txt (24724)");
  EXPECT_EQ(FormatText(archive::TExtrMessages().InsertDisk, {int64_t{2}, "A:"}),
            Es("Inserta el disco Nº: 2 en la unidad A:"));
  // %x writes the number in lowercase hex, so 0xBEEF becomes "beef".
  EXPECT_EQ(FormatText("%s~Archiv-%x.tmp", {"C:\\T\\", int64_t{0xBEEF}}), "C:\\T\\~Archiv-beef.tmp");
  // An application's replacement text with more placeholders than arguments, or a
  // percent sign of its own, is shown as written.
  EXPECT_EQ(FormatText("%s %s %n 100%%", {"uno"}), "uno %s %n 100%");
  // %d given a string puts the string in as it is.
  EXPECT_EQ(FormatText("%d", {"texto"}), "texto");
  // A % at the end with no letter after it stays, and the unused second argument is ignored.
  EXPECT_EQ(FormatText("%s al 50%", {"uno", "dos"}), "uno al 50%");
}

TEST(Messages, EveryLanguageHasTheSpanishTable) {
  archive::TExtrMessages messages;
  EXPECT_EQ(messages.BadSignature, "Firma Erronea: el archivo \"%s\" no es valido");
  EXPECT_EQ(messages.ArchiverBusy, Es("Componente %s esta Ocupado. Cancelar operación actual  y reintentar"));
  EXPECT_EQ(messages.CanContinue, Es("¿ Desea continuar ?"));
  // AskOverwrite has an empty text in the table.
  EXPECT_EQ(messages.AskOverwrite, "");
  messages.BadCRC = "changed";
  // ApplyBuiltIn replaces a changed entry with its built-in text.
  messages.ApplyBuiltIn();
  EXPECT_EQ(messages.BadCRC, "CRC incorrecto: los datos dentro del archivo estan corrompidos");
}

TEST(SegmentNames, FollowTheFirstFile) {
  struct Case {
    const char* first;
    int k;
    const char* name;
  };
  const Case cases[] = {
      {"C:\\PAQ\\DATOS-1.EXE", 2, "C:\\PAQ\\DATOS.001"},
      {"C:\\PAQ\\DATOS-1.EXE", 1, "C:\\PAQ\\DATOS.EXE"},  // "-1" is not part of the base name
      {"C:\\PAQ\\DATOS.001", 1, "C:\\PAQ\\DATOS.001"},
      {"C:\\PAQ\\DATOS.EXE", 1001, "C:\\PAQ\\DATOS.1000"},
      {"C:\\PAQ\\DATOS.EXE", 13, "C:\\PAQ\\DATOS.012"},
      {"C:\\PAQ\\MI-PAQ.EXE", 2, "C:\\PAQ\\MI-PAQ.001"},  // "-" without digits stays
      {"\\\\srv\\dep\\DATOS", 3, "\\\\srv\\dep\\DATOS.002"},
      {"DATOS-12", 2, "DATOS.001"},
      // Slashes separate folders as backslashes do: the dot of a folder is no extension.
      {"pk.v2/PKG", 2, "pk.v2/PKG.001"},
      {"pk.v2/PKG", 1, "pk.v2/PKG"},
      {"C:/paq.d/DATOS-1.EXE", 2, "C:/paq.d/DATOS.001"},
      {"//srv/dep/DATOS.EXE", 3, "//srv/dep/DATOS.002"},
      {"/tmp/paq.v2\\DATOS.EXE", 2, "/tmp/paq.v2\\DATOS.001"},
      // A share alone names no file: its segments add no second copy of the share.
      {"\\\\srv\\dep", 2, "\\\\srv\\dep.001"},
  };
  // SplitSegmentName breaks the first file's path once and SegmentName builds segment k from it.
  // By these cases k of 1 keeps the extension without a trailing "-digits", and k of 2 or more
  // uses k minus 1 as the extension, padded to three digits, so 13 gives .012 and 1001 gives
  // .1000.
  for (const Case& c : cases)
    EXPECT_EQ(archive::SegmentName(archive::SplitSegmentName(c.first), c.k), c.name) << c.first << " " << c.k;
}

TEST(EngineDialogs, SizeDateAndShortenedPaths) {
  // Bytes are grouped with dots, the date is day/month/year, and a day count of 0 prints as
  // 30/12/1899 midnight.
  EXPECT_EQ(archive::DialogSizeAndDate(1455993, 41284.495069444441), "1.455.993 bytes  10/01/2013 11:52:54");
  EXPECT_EQ(archive::DialogSizeAndDate(24, 0), "24 bytes  30/12/1899 00:00:00");
  struct Case {
    std::string path, shortened;
  };
  const Case cases[] = {
      {"C:\\AEAT\\390-12\\Esquema_2012.XMD", "C:\\AEAT\\390-12\\Esquema_2012.XMD"},
      {"C:\\Archivos de programa\\Rurar Quor\\Modelos AEAT\\390-12\\Esquema.XMD",
       "C:\\Archivos de programa\\...\\390-12\\Esquema.XMD"},
      {"C:\\Una carpeta de primer nivel muy larga\\B\\C\\Modelo\\Esquema.XMD", "C:\\...\\Modelo\\Esquema.XMD"},
      {"C:\\Archivos de programa\\Rurar Quor\\Modelos de la Agencia Tributaria\\Esquema.XMD",
       "C:\\Archivos de programa\\...\\Esquema.XMD"},
      {"C:\\Una carpeta con un nombre muy largo\\Esquema_del_modelo_2012_completo.XMD",
       "C:\\...\\Esquema_del_modelo_2012_completo.XMD"},
      {"C:\\x\\" + std::string(60, 'n') + ".txt", std::string(47, 'n') + "..."},
      // A share name that runs into the file name.
      {"\\\\servidor\\" + std::string(40, 'x'), "\\\\servidor\\...\\" + std::string(40, 'x')},
  };
  // A long path keeps its root or first folder and its last parts, with "..." in place of the
  // middle; a file name that is too long on its own is cut to 47 characters plus "...".
  for (const Case& c : cases) EXPECT_EQ(archive::ShortenDialogPath(c.path), c.shortened) << c.path;
}

TEST(BlowFish, PublishedTestVectors) {
  struct Case {
    const char* key;
    const char* plain;
    const char* cipher;
  };
  const Case cases[] = {
      {"00 00 00 00 00 00 00 00", "00 00 00 00 00 00 00 00", "4E F9 97 45 61 98 DD 78"},
      {"FF FF FF FF FF FF FF FF", "FF FF FF FF FF FF FF FF", "51 86 6F D5 B8 5E CB 8A"},
      {"30 00 00 00 00 00 00 00", "10 00 00 00 00 00 00 01", "7D 85 6F 9A 61 30 63 F2"},
      {"11 11 11 11 11 11 11 11", "11 11 11 11 11 11 11 11", "24 66 DD 87 8B 96 3C 9D"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> key = Hex(c.key);
    std::vector<uint8_t> block = Hex(c.plain);
    archive::TBlowFish cipher;
    // The key goes in as a string of raw bytes, zero bytes included.
    cipher.SetKey(std::string(key.begin(), key.end()));
    // Each vector encrypts one 8-byte block, and decrypting must restore the plaintext.
    cipher.EncryptBuffer(block.data(), block.size());
    EXPECT_EQ(HexOf(block.data(), 8), c.cipher) << c.key;
    cipher.DecryptBuffer(block.data(), block.size());
    EXPECT_EQ(HexOf(block.data(), 8), c.plain) << c.key;
  }
}

TEST(BlowFish, KeysOutsideEightToSixtyFiveCharactersAreDropped) {
  auto encipher = [](const std::string& key) {
    std::vector<uint8_t> block(8, 0x5A);
    archive::TBlowFish cipher;
    cipher.SetKey(key);
    cipher.EncryptBuffer(block.data(), block.size());
    return HexOf(block.data(), 8);
  };
  // The output with an empty key is the reference for a key that is not applied.
  const std::string none = encipher("");
  // Keys of 7 and 66 characters give that same output, while 8 and 65 characters change it, so
  // both limits count as valid lengths.
  EXPECT_EQ(encipher("1234567"), none);
  EXPECT_EQ(encipher(std::string(66, 'k')), none);
  EXPECT_NE(encipher("12345678"), none);
  EXPECT_NE(encipher(std::string(65, 'k')), none);
}

}  // namespace
