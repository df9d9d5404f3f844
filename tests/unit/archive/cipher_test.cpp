// Encrypted entries: the key prompt and its lifetime, wrong keys, keys the cipher drops,
// and the padding byte of enciphered blocks.
#include <gtest/gtest.h>

#include <functional>

#include "archive/block_encoder.h"
#include "archive/exceptions.h"
#include "archive/format.h"
#include "os/fs.h"
#include "os/text.h"
#include "tests/unit/archive/hostile_fixture.h"

namespace {

using namespace archive_test;

const std::string kKey = "clave-de-prueba";
const std::string kBadKey = Es("El archivo no podra desencriptarse. Introdujo una clave invalida");
const std::string kBadCRC = "CRC incorrecto: los datos dentro del archivo estan corrompidos";

// A one-entry package assembled from the format's own pieces, enciphered with any key
// (the writer refuses keys the cipher would drop) and with the block open to damage.
void WriteEncryptedPackage(const std::string& path, const std::string& key, const std::vector<uint8_t>& content,
                           const std::function<void(std::vector<uint8_t>&)>& damage = {}) {
  std::vector<uint8_t> block;
  archive::TBlockEncoder(archive::kDefaultBlockSize, 9, key).Encode(content.data(), content.size(), block);
  if (damage) damage(block);
  TFileEntry entry;
  entry.Name = "a.txt";
  entry.FileDate = ReferenceFileDate();
  entry.Attributes = os::faArchive;
  entry.Segment = 1;
  entry.EntryOffset = archive::kHeaderFixedSize;
  entry.Flags = archive::efOwnEntry | archive::efLastPart | archive::efEncrypted;
  entry.Size = entry.PartSize = static_cast<int32_t>(content.size());
  entry.StoredSize = entry.PartStoredSize = static_cast<int32_t>(block.size());
  TArchiveHeader header;
  header.Signature = archive::kSignature;
  header.Version = 1;
  header.BlockSize = archive::kDefaultBlockSize;
  header.SegmentNumber = 1;
  header.HeaderFlags = archive::hfOwnArchive | archive::hfLastSegment;
  header.SegmentSize = static_cast<int32_t>(archive::kHeaderFixedSize + entry.DiskSize() + block.size());
  header.Totals = header.SegmentTotals = TTotals::Make(1, static_cast<double>(content.size()), block.size());
  std::vector<uint8_t> bytes = archive::SerializeHeader(header);
  std::vector<uint8_t> e = archive::SerializeEntry(entry);
  bytes.insert(bytes.end(), e.begin(), e.end());
  bytes.insert(bytes.end(), block.begin(), block.end());
  WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

class Cipher : public ::testing::Test {
 protected:
  void SetUp() override {
    x_.SetExtractPath(dir_ / "dest");
    x_.SetRestoreAction(raOverwrite);
    x_.SetErrorAction(eaAbort);
    x_.OnRequestCryptKey = [this](TObject*, std::string& key) {
      ++asked_;
      key = answer_;
    };
  }
  // The text of the failure that ended the extraction, "" when it succeeded.
  std::string Extract(const std::string& path) {
    x_.SetFileName(path);
    return FailureText([this] {
      x_.Open();
      x_.ExtractAll();
    });
  }

  TempDir dir_;
  std::string answer_ = kKey;
  int asked_ = 0;
  TScriptedDialogs dialogs_;
  TExtractor x_;
};

TEST_F(Cipher, WriterPackageWithKeyAskedOncePerOperation) {
  const std::string path = dir_ / "PAQ.EXE";
  archive::TArchiveOptions options;
  options.Key = kKey;
  std::vector<uint8_t> big = TextContent(200000, 9);  // four blocks
  {
    archive::TArchiveWriter writer(path, options);
    archive::TEntryOptions entry;
    entry.FileDate = ReferenceFileDate();
    entry.Name = "a.txt";
    writer.AddData(entry, big);
    entry.Name = "b.bin";
    writer.AddData(entry, NoiseContent(1000, 3));  // a raw block
    writer.Finish();
  }
  EXPECT_EQ(Extract(path), "");
  EXPECT_EQ(asked_, 1);
  EXPECT_EQ(ReadFile(dir_ / "dest\\a.txt"), std::string(big.begin(), big.end()));
  std::vector<uint8_t> noise = NoiseContent(1000, 3);
  EXPECT_EQ(ReadFile(dir_ / "dest\\b.bin"), std::string(noise.begin(), noise.end()));

  // Without HeaderFlags bit 0 the key is forgotten when the operation ends.
  x_.ExtractAll();
  EXPECT_EQ(asked_, 2);

  // A wrong key is reported, and stays in use for the rest of the operation.
  answer_ = "otra-clave-cualquiera";
  x_.SetErrorAction(eaContinue);
  std::vector<std::string> errors;
  x_.OnError = [&](TObject*, const Exception& e, const TFileEntry&, TErrorAction&) {
    errors.push_back(e.Message);
    EXPECT_NE(dynamic_cast<const EArchiverBadKey*>(&e), nullptr);
  };
  x_.ExtractAll();
  EXPECT_EQ(asked_, 3);
  EXPECT_EQ(errors, std::vector<std::string>(2, kBadKey));
}

TEST_F(Cipher, KeyKeptWhileOpenWithHeaderFlagBitZero) {
  const std::string path = dir_ / "PAQ.EXE";
  archive::TArchiveOptions options;
  options.Key = kKey;
  options.HeaderFlags |= archive::hfKeepKey;
  WritePackage(path, {{"a.txt", "uno"}}, options);
  EXPECT_EQ(Extract(path), "");
  x_.ExtractAll();
  EXPECT_EQ(asked_, 1);
  x_.Close();  // closing forgets it
  EXPECT_EQ(Extract(path), "");
  EXPECT_EQ(asked_, 2);
}

TEST_F(Cipher, PasswordDialogAndItsRefusals) {
  const std::string path = dir_ / "PAQ.EXE";
  archive::TArchiveOptions options;
  options.Key = kKey;
  WritePackage(path, {{"a.txt", "uno"}}, options);
  x_.OnRequestCryptKey = nullptr;
  x_.SetDialogs(&dialogs_);
  dialogs_.Inputs = {{true, kKey}};
  EXPECT_EQ(Extract(path), "");
  EXPECT_EQ(dialogs_.Prompts, std::vector<std::string>{Es("Clave de desencripción:")});
  EXPECT_EQ(ReadFile(dir_ / "dest\\a.txt"), "uno");

  // Cancel: a silent abort; the file extracted before stays as it was, and nothing else
  // is left in the folder.
  dialogs_.Inputs = {{false, ""}};
  EXPECT_THROW(x_.ExtractAll(), EAbort);
  EXPECT_EQ(ReadFile(dir_ / "dest\\a.txt"), "uno");
  EXPECT_EQ(ListTree(dir_ / "dest"), std::set<std::string>{"a.txt"});

  // No dialog and no handler: the prompt is refused and the key is wrong.
  x_.SetDialogs(nullptr);
  EXPECT_EQ(Extract(path), kBadKey);
}

TEST_F(Cipher, KeysTheCipherDropsDecipherAsNoKey) {
  const std::string path = dir_ / "a.arc";
  const std::vector<uint8_t> content = Bytes("contenido cifrado sin clave efectiva");
  WriteEncryptedPackage(path, "1234567", content);  // dropped when enciphering
  struct Case { std::string key; std::string failure; };
  const Case cases[] = {
      {"", ""},
      {"7-chars", ""},
      {std::string(66, 'x'), ""},
      {"12345678", kBadKey},
  };
  for (const Case& c : cases) {
    answer_ = c.key;
    x_.Close();
    EXPECT_EQ(Extract(path), c.failure) << c.key.size();
    if (c.failure.empty()) {
      EXPECT_EQ(ReadFile(dir_ / "dest\\a.txt"), std::string(content.begin(), content.end()));
    }
  }
}

TEST_F(Cipher, PaddingByte) {
  const std::string path = dir_ / "a.arc";
  // 16 raw bytes: no padding, the last stored byte is 0 and the plain length is L - 1.
  const std::vector<uint8_t> sixteen = NoiseContent(16, 5);
  WriteEncryptedPackage(path, kKey, sixteen, [](std::vector<uint8_t>& block) {
    EXPECT_EQ(block.size(), 8u + 17u);
    EXPECT_EQ(block.back(), 0);
  });
  EXPECT_EQ(Extract(path), "");
  EXPECT_EQ(ReadFile(dir_ / "dest\\a.txt"), std::string(sixteen.begin(), sixteen.end()));

  struct Case { const char* what; std::function<void(std::vector<uint8_t>&)> damage; };
  const Case cases[] = {
      {"padding count above 7", [](std::vector<uint8_t>& b) { b.back() = 8; }},
      {"L - 1 not a multiple of 8",
       [](std::vector<uint8_t>& b) {
         b.push_back(0);  // one more stored byte, the block length says so
         int32_t length = -static_cast<int32_t>(b.size() - 8);
         for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(length >> (8 * i));
       }},
  };
  for (const Case& c : cases) {
    x_.Close();
    WriteEncryptedPackage(path, kKey, sixteen, c.damage);
    EXPECT_EQ(Extract(path), kBadCRC) << c.what;
  }
}

// The schedule of the key in force is kept, and any other key (a dropped one included)
// replaces it: the same group enciphers as it would on a fresh cipher, whatever keys
// came before.
TEST(CipherKeys, ScheduleFollowsEveryChangeOfKey) {
  auto enciphered = [](TBlowFish& cipher, const std::string& key) {
    std::vector<uint8_t> group = Bytes("grupo-08");
    cipher.SetKey(key);
    cipher.EncryptBuffer(group.data(), group.size());
    return group;
  };
  const std::vector<std::string> keys = {"clave-primera", "clave-primera", "clave-segunda", "corta", "clave-primera",
                                         "clave-segunda", "clave-segunda", ""};
  TBlowFish reused;
  for (const std::string& key : keys) {
    TBlowFish fresh;
    EXPECT_EQ(enciphered(reused, key), enciphered(fresh, key)) << key;
  }
  EXPECT_NE(enciphered(reused, "clave-primera"), enciphered(reused, "clave-segunda"));
}

TEST(WriterKeys, RefusesKeysOutsideTenToSixtyFiveCharacters) {
  TempDir dir;
  for (std::string key : {std::string("corta"), std::string(66, 'k')}) {
    archive::TArchiveOptions options;
    options.Key = key;
    EXPECT_THROW(archive::TArchiveWriter(dir / "PAQ.EXE", options), Exception) << key;
  }
  archive::TArchiveOptions options;
  options.Key = "123456789";
  EXPECT_EQ(FailureText([&] { archive::TArchiveWriter writer(dir / "PAQ.EXE", options); }),
            "La clave es muy corta. Debe contener almenos 10 caracteres.");
}

}  // namespace
