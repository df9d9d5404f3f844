// The reader pinned to the format by a package built byte by byte here (not by the
// project's writer), and its refusals of damaged bytes.
#include <gtest/gtest.h>

#include "archive/checksum.h"
#include "archive/exceptions.h"
#include "archive/extractor.h"
#include "archive/format.h"
#include "archive/trailer.h"
#include "os/datetime.h"
#include "os/fs.h"
#include "os/text.h"
#include "tests/unit/archive/archive_fixture.h"

namespace {

using namespace archive_test;

// Little-endian bytes appended by hand.
struct ByteBuilder {
  // Bytes in append order; every helper writes at the end and returns *this, so calls chain left
  // to right in file order.
  std::vector<uint8_t> Data;
  // Takes the low four bytes of v, least significant first, so a negative length such as -10 comes
  // out as F6 FF FF FF.
  ByteBuilder& Int32(int64_t v) {
    for (int i = 0; i < 4; ++i) Data.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  ByteBuilder& Int16(int v) {
    Data.push_back(static_cast<uint8_t>(v));
    Data.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
  }
  ByteBuilder& Byte(uint8_t b) {
    Data.push_back(b);
    return *this;
  }
  ByteBuilder& Text(const std::string& s) {
    Data.insert(Data.end(), s.begin(), s.end());
    return *this;
  }
  // Reads two hex digits at a time and skips spaces between pairs; a single trailing digit is
  // dropped because the loop needs i + 1 < size.
  ByteBuilder& Hex(const std::string& hex) {
    for (size_t i = 0; i + 1 < hex.size();) {
      if (hex[i] == ' ') {
        ++i;
        continue;
      }
      Data.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
      i += 2;
    }
    return *this;
  }
  ByteBuilder& Zeros(size_t n) {
    Data.insert(Data.end(), n, 0);
    return *this;
  }
};

// The ten-byte date field each hand-built entry carries; the extraction test reads it back from
// the written file's age.
const char* kFileDate = "00 20 01 DF BC 7E 44 A1 0E 40";  // 10 January 2013 11:52:54
// Stored as a raw block, so the same ten bytes appear in the package; its checksum is written
// little-endian as F8 3F 42 6F.
const std::string kRawData = "0123456789";                // checksum 6F423FF8
// zlib level 9 of "hola " x 20 (checksum EBC51486).
const char* kZlibStream = "78 DA CB C8 CF 49 54 C8 A0 2D 01 00 04 6D 23 51";

// Offsets of the hand-built package, relative to the archive start.
constexpr int kEntry1 = 325;
// Each entry is 46 fixed bytes plus its name, and each block has 8 bytes of length and checksum
// before its data: kBlock1 = 380, kEntry2 = 398, kBlock2 = 454, kArchiveSize = 478.
constexpr int kNameLength1 = 9, kNameLength2 = 10;
constexpr int kBlock1 = kEntry1 + 46 + kNameLength1;
constexpr int kEntry2 = kBlock1 + 8 + 10;
constexpr int kBlock2 = kEntry2 + 46 + kNameLength2;
constexpr int kArchiveSize = kBlock2 + 8 + 16;

// Writes the entry fields in order: name length and name, date, attributes 0x20, a 16-bit 1,
// EntryOffset, FileOffset 0, flags 0x05, then Size, StoredSize, PartSize, PartStoredSize and the
// one-byte tag.
ByteBuilder Entry(const std::string& name, int entryOffset, int size, int stored, char tag) {
  ByteBuilder e;
  e.Int32(static_cast<int64_t>(name.size())).Text(name).Hex(kFileDate).Int32(0x20).Int16(1).Int32(entryOffset);
  e.Int32(0).Byte(0x05).Int32(size).Int32(stored).Int32(size).Int32(stored).Byte(static_cast<uint8_t>(tag));
  return e;
}

// Stub "MZ" + 30 bytes, the archive, the trailer.
std::vector<uint8_t> HandBuiltPackage() {
  ByteBuilder b;
  b.Text("MZ").Zeros(30);
  // The archive begins after the 32-byte stub; header and entry offsets below count from here.
  const int start = 32;
  // ApplicationData: program code, version 1.2, update marker, date word E235.
  b.Zeros(14).Byte(8).Text("AEAT-390").Zeros(9).Hex("81 9A 99 99 99 19").Int32(1962503).Byte(0).Hex("35 E2").Zeros(7);
  // Signature, Version, ArchiveId, BlockSize, SegmentSize, SegmentNumber and HeaderFlags; the
  // application data before them is 52 bytes, so Signature sits at 52 as in the reference package.
  b.Int32(4664).Int32(1).Int32(27229046).Int32(65536).Int32(kArchiveSize).Int32(1).Byte(0x12);
  // Each totals record is 24 bytes: a file count and two ten-byte values, so the pair ends at 125.
  for (int i = 0; i < 2; ++i)  // Totals, SegmentTotals: 2 files, 110 bytes, 42 stored bytes
    b.Int32(2).Hex("00 00 00 00 00 00 00 DC 05 40").Hex("00 00 00 00 00 00 00 A8 04 40");
  // UserData: package code, "QUOR", target module "RURAR".
  b.Byte(11).Text("AEAT-390-12").Zeros(9).Byte(4).Text("QUOR").Zeros(37).Byte(5).Text("RURAR").Zeros(15);
  // Pads the 84 bytes of user data out to 132, so the 64-byte reserved area starts at 257.
  b.Zeros(132 - 84);
  // A zero reserved area means no seal; the zero comment length ends the header at 325.
  b.Zeros(64).Int32(0);
  // Guards the offset constants: if the header length drifts, every patch below lands on the wrong
  // field.
  EXPECT_EQ(b.Data.size(), static_cast<size_t>(start + kEntry1));
  ByteBuilder e1 = Entry("A\\uno.txt", kEntry1, 10, 18, 'P');
  b.Data.insert(b.Data.end(), e1.Data.begin(), e1.Data.end());
  // A negative length marks 10 raw bytes; PartStoredSize 18 is these 8 header bytes plus the 10.
  b.Int32(-10).Hex("F8 3F 42 6F").Text(kRawData);
  ByteBuilder e2 = Entry("A\\hola.txt", kEntry2, 100, 24, 'X');
  b.Data.insert(b.Data.end(), e2.Data.begin(), e2.Data.end());
  // A positive length marks a 16-byte zlib stream that inflates to 100 bytes; 8 + 16 gives the 24
  // stored in the entry.
  b.Int32(16).Hex("86 14 C5 EB").Hex(kZlibStream);
  // The archive must end exactly where the header's SegmentSize says, with the trailer right
  // after.
  EXPECT_EQ(b.Data.size(), static_cast<size_t>(start + kArchiveSize));
  // The last four bytes give the archive start (32), which ReadArchiveOffset returns.
  b.Int32(123456789).Int32(start);
  return b.Data;
}

class HandBuiltPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_ / "INSTALAR.EXE";
    // Inside the fixture the unqualified name means the class, so the builder function needs the
    // global qualifier.
    std::vector<uint8_t> bytes = ::HandBuiltPackage();
    WriteFile(path_, std::string(bytes.begin(), bytes.end()));
    extractor_.SetFileName(path_);
    // The start comes from the trailer, which also checks that the trailer is read back as 32.
    extractor_.SetStartOffset(archive::ReadArchiveOffset(path_));
    extractor_.SetExtractPath(dir_ / "dest");
    extractor_.SetRestoreAction(archive::raOverwrite);
  }
  // Offsets in the tests count from the archive start; adding the 32-byte stub turns them into
  // file offsets.
  void Patch(int archiveOffset, const std::vector<uint8_t>& bytes) { PatchFile(path_, 32 + archiveOffset, bytes); }
  // Opens and extracts, returning the text of the exception that ended it ("" if none).
  template <typename E>
  std::string ExtractFailure() {
    // Any Exception other than E comes back prefixed, so a wrong exception type fails the string
    // comparison instead of passing.
    try {
      extractor_.Open();
      extractor_.ExtractAll();
    } catch (const E& e) {
      return e.Message;
    } catch (const Exception& e) {
      return "other exception: " + e.Message;
    }
    return "";
  }

  TempDir dir_;
  std::string path_;
  archive::TExtractor extractor_;
};

TEST_F(HandBuiltPackage, HeaderFieldsAndTrailer) {
  EXPECT_EQ(archive::ReadArchiveOffset(path_), 32);
  extractor_.Open();
  const archive::TArchiveHeader& h = extractor_.Header();
  EXPECT_EQ(h.Signature, 4664);
  EXPECT_EQ(h.Version, 1);
  EXPECT_EQ(h.ArchiveId, 27229046);
  EXPECT_EQ(h.BlockSize, 65536);
  EXPECT_EQ(h.SegmentSize, kArchiveSize);
  EXPECT_EQ(h.SegmentNumber, 1);
  EXPECT_EQ(h.HeaderFlags, 0x12);
  EXPECT_EQ(h.Totals.FileCount(), 2);
  // 110 is 10 + 100 and 42 is 18 + 24, the sizes written into the two entries.
  EXPECT_EQ(h.Totals.TotalSize(), 110.0);
  EXPECT_EQ(h.SegmentTotals.TotalStoredSize(), 42.0);
  EXPECT_EQ(h.ProgramCode(), "AEAT-390");
  EXPECT_NEAR(h.ProgramVersion(), 1.2, 1e-11);
  EXPECT_EQ(h.UpdateMarker(), 1962503);
  EXPECT_EQ(h.ProgramDate(), 0xE235);
  EXPECT_EQ(h.PackageCode(), "AEAT-390-12");
  EXPECT_EQ(h.UserText(), "QUOR");
  EXPECT_EQ(h.TargetModule(), "RURAR");
  EXPECT_EQ(h.Comment, "");
}

TEST_F(HandBuiltPackage, ExtractsRawAndCompressedBlocksWithTheirDate) {
  std::vector<archive::TFileEntry> entries;
  extractor_.OnFileExtracted = [&](archive::TObject*, const archive::TFileEntry& e, const std::string&) {
    entries.push_back(e);
  };
  extractor_.Open();
  extractor_.ExtractAll();
  EXPECT_EQ(extractor_.OperationResult(), 1);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Name, "A\\uno.txt");
  EXPECT_EQ(entries[0].EntryOffset, kEntry1);
  EXPECT_EQ(entries[0].UserTag, 'P');
  EXPECT_EQ(entries[1].EntryOffset, kEntry2);
  EXPECT_EQ(entries[1].PartStoredSize, 24);
  // The destination path keeps the backslash separators of the entry names.
  EXPECT_EQ(ReadFile(dir_ / "dest\\A\\uno.txt"), kRawData);
  std::string hola;
  for (int i = 0; i < 20; ++i) hola += "hola ";
  EXPECT_EQ(ReadFile(dir_ / "dest\\A\\hola.txt"), hola);
  os::DateTimeParts parts;
  ASSERT_TRUE(os::DecodeFileDate(os::FileAge(dir_ / "dest\\A\\uno.txt"), parts));
  // Packs the date and the time into single numbers so a mismatch shows the whole value at once.
  EXPECT_EQ(parts.Year * 10000 + parts.Month * 100 + parts.Day, 20130110);
  EXPECT_EQ(parts.Hour * 10000 + parts.Minute * 100 + parts.Second, 115254);
}

// Damaged bytes end in the engine's own texts, never in a crash or an allocation.
TEST_F(HandBuiltPackage, RefusesDamagedLengthsAndBlocks) {
  const std::string badCRC = "CRC incorrecto: los datos dentro del archivo estan corrompidos";
  struct Case {
    const char* what;
    int offset;
    std::vector<uint8_t> bytes;
    std::string text;
  };
  // The third case patches PartStoredSize at name length + name + 37. A raw length of -11 asks for
  // one byte more than the part's 10.
  const Case cases[] = {
      {"name length beyond the segment", kEntry1, ByteBuilder().Int32(0x7FFFFFF0).Data, badCRC},
      {"negative name length", kEntry1, ByteBuilder().Int32(-1).Data, badCRC},
      {"part beyond the segment", kEntry1 + 4 + kNameLength1 + 37, ByteBuilder().Int32(1 << 30).Data, badCRC},
      {"block longer than its part", kBlock1, ByteBuilder().Int32(-11).Data, badCRC},
      {"block longer than the buffer", kBlock1, ByteBuilder().Int32(-0x7FFFFFFF).Data, badCRC},
      {"checksum", kBlock1 + 4, ByteBuilder().Hex("00 00 00 00").Data, badCRC},
      {"raw byte changed", kBlock1 + 8, ByteBuilder().Text("X").Data, badCRC},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> original = ::HandBuiltPackage();
    WriteFile(path_, std::string(original.begin(), original.end()));
    Patch(c.offset, c.bytes);
    // With abort and no handler, the first failure leaves ExtractAll as an exception whose text is
    // compared.
    extractor_.SetErrorAction(archive::eaAbort);  // no handler: the failure itself leaves
    EXPECT_EQ(ExtractFailure<archive::EArchiver>(), c.text) << c.what;
    // Closing between the two runs makes VerifyAll start from a fresh Open of the same damaged
    // bytes.
    extractor_.Close();
    EXPECT_EQ(FailureText([&] {
                extractor_.Open();
                extractor_.VerifyAll();
              }),
              c.text)
        << c.what;
    extractor_.Close();
  }
}

TEST_F(HandBuiltPackage, VerifyReadsEveryBlockAndWritesNothing) {
  std::vector<std::string> status;
  extractor_.OnDisplayMessage = [&](archive::TObject*, const std::string& text) { status.push_back(text); };
  extractor_.Open();
  extractor_.VerifyAll();
  EXPECT_EQ(extractor_.OperationResult(), 1);
  EXPECT_EQ(extractor_.Progress(), 100);
  EXPECT_EQ(status, (std::vector<std::string>{"Verificando A\\uno.txt (10)", "Verificando A\\hola.txt (100)"}));
  EXPECT_FALSE(os::DirectoryExists(dir_ / "dest"));
}

TEST_F(HandBuiltPackage, AnUndecodableStreamWithAGoodChecksumCannotBeUncompressed) {
  // A "compressed" block whose bytes are no zlib stream, with a checksum that matches them.
  std::vector<uint8_t> junk = ByteBuilder().Hex("78 DA FF FF FF FF FF FF FF FF FF FF FF FF FF FF").Data;
  // The checksum is computed over the junk itself, so the block passes its check and only the
  // inflate can fail.
  Patch(kBlock2 + 4, ByteBuilder().Int32(archive::BlockChecksum(junk.data(), junk.size())).Data);
  Patch(kBlock2 + 8, junk);
  extractor_.SetErrorAction(archive::eaAbort);
  EXPECT_EQ(ExtractFailure<archive::EArchiverUncompress>(), "No es posible descomprimir el bloque");
}

TEST_F(HandBuiltPackage, TruncatedPackageEndsInTheReadError) {
  std::vector<uint8_t> bytes = ::HandBuiltPackage();
  // Keeps 4 of the 16 stream bytes of block 2 and drops the trailer, so the start is set directly
  // at 241 instead of being read from the file.
  bytes.resize(32 + kBlock2 + 8 + 4);  // the last block cut short, no trailer
  WriteFile(path_, std::string(bytes.begin(), bytes.end()));
  extractor_.SetStartOffset(32);
  extractor_.SetErrorAction(archive::eaAbort);
  std::string failure = ExtractFailure<EReadError>();
  EXPECT_NE(failure, "");
  EXPECT_EQ(failure.find("other exception"), std::string::npos) << failure;
  // The read error names the package file it was reading.
  EXPECT_NE(failure.find(path_), std::string::npos) << failure;
}

TEST_F(HandBuiltPackage, HeaderRefusals) {
  struct Case {
    const char* what;
    int offset;
    std::vector<uint8_t> bytes;
    std::string text;
  };
  const Case cases[] = {
      {"signature", archive::kSignatureAt, ByteBuilder().Int32(4665).Data,
       "Firma Erronea: el archivo \"" + path_ + "\" no es valido"},
      {"version 2", archive::kVersionAt, ByteBuilder().Int32(2).Data, Es("Versión desconocida")},
      {"block size 0", archive::kBlockSizeAt, ByteBuilder().Int32(0).Data,
       "CRC incorrecto: los datos dentro del archivo estan corrompidos"},
      {"block size 2 GB", archive::kBlockSizeAt, ByteBuilder().Int32(0x7FFFFFFF).Data,
       "CRC incorrecto: los datos dentro del archivo estan corrompidos"},
  };
  // Each case rewrites the intact package first, so only one header field is damaged at a time.
  for (const Case& c : cases) {
    std::vector<uint8_t> original = ::HandBuiltPackage();
    WriteFile(path_, std::string(original.begin(), original.end()));
    Patch(c.offset, c.bytes);
    try {
      extractor_.Open();
      ADD_FAILURE() << c.what << ": opened";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message, c.text) << c.what;
    }
    // A refused header must leave the extractor closed, whatever exception ended Open.
    EXPECT_FALSE(extractor_.IsOpen()) << c.what;
  }
}

}  // namespace
