// Encrypted entries: the key prompt and its lifetime, wrong keys, keys the cipher drops,
// and the padding byte of enciphered blocks.
#include <gtest/gtest.h>

#include <functional>

#include "archive/block_encoder.h"
#include "archive/exceptions.h"
#include "archive/format.h"
#include "archive/inflate.h"
#include "os/fs.h"
#include "os/text.h"
#include "tests/unit/archive/hostile_fixture.h"

namespace {

using namespace archive_test;

const std::string kKey = "clave-de-prueba";
const std::string kBadKey = Es("El archivo no podra desencriptarse. Introdujo una clave invalida");
const std::string kBadCRC = "CRC incorrecto: los datos dentro del archivo estan corrompidos";

class Cipher : public ::testing::Test {
 protected:
  void SetUp() override {
    x_.SetExtractPath(dir_ / "dest");
    x_.SetRestoreAction(archive::raOverwrite);
    x_.SetErrorAction(archive::eaAbort);
    x_.OnRequestCryptKey = [this](archive::TObject*, std::string& key) {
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
  ScriptedDialogs dialogs_;
  archive::TExtractor x_;
};

TEST_F(Cipher, WriterPackageWithKeyAskedOncePerOperation) {
  const std::string path = dir_ / "PAQ.EXE";
  archive::ArchiveOptions options;
  options.Key = kKey;
  std::vector<uint8_t> big = TextContent(200000, 9);  // four blocks
  {
    archive::ArchiveWriter writer(path, options);
    archive::EntryOptions entry;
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
  x_.SetErrorAction(archive::eaContinue);
  std::vector<std::string> errors;
  x_.OnError = [&](archive::TObject*, const Exception& e, const archive::TFileEntry&, archive::TErrorAction&) {
    errors.push_back(e.Message);
    EXPECT_NE(dynamic_cast<const archive::EArchiverBadKey*>(&e), nullptr);
  };
  x_.ExtractAll();
  EXPECT_EQ(asked_, 3);
  EXPECT_EQ(errors, std::vector<std::string>(2, kBadKey));
}

TEST_F(Cipher, KeyKeptWhileOpenWithHeaderFlagBitZero) {
  const std::string path = dir_ / "PAQ.EXE";
  archive::ArchiveOptions options;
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
  archive::ArchiveOptions options;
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
  WriteOneBlockPackage(path, "1234567", content);  // dropped when enciphering
  struct Case {
    std::string key;
    std::string failure;
  };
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
  WriteOneBlockPackage(path, kKey, sixteen, [](std::vector<uint8_t>& block) {
    EXPECT_EQ(block.size(), 8u + 17u);
    EXPECT_EQ(block.back(), 0);
  });
  EXPECT_EQ(Extract(path), "");
  EXPECT_EQ(ReadFile(dir_ / "dest\\a.txt"), std::string(sixteen.begin(), sixteen.end()));

  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  };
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
    WriteOneBlockPackage(path, kKey, sixteen, c.damage);
    EXPECT_EQ(Extract(path), kBadCRC) << c.what;
  }
}

// One block's content that compresses to a large block, in blocks of kLargeBlockSize.
std::vector<uint8_t> LargeBlockContent() {
  std::vector<uint8_t> content = NoiseContent(70000, 1);
  const std::vector<uint8_t> text = TextContent(100000, 2);
  content.insert(content.end(), text.begin(), text.end());
  return content;
}
constexpr int32_t kLargeBlockSize = 256 * 1024;

// A large compressed block gives the checksum's verdict, never the inflate's: bad CRC, or
// bad key for an enciphered entry; extraction and test alike.
TEST_F(Cipher, ChecksumVerdictOfALargeBlockBeforeItsInflate) {
  const std::string path = dir_ / "a.arc";
  const std::vector<uint8_t> content = LargeBlockContent();
  const std::string plain(content.begin(), content.end());
  auto flip = [](size_t at) { return [at](std::vector<uint8_t>& b) { b[at] ^= 0x5A; }; };
  struct Case {
    const char* what;
    std::string key, answer;
    std::function<void(std::vector<uint8_t>&)> damage;
    std::string failure;
  };
  const Case cases[] = {
      {"intact", "", "", {}, ""},
      {"checksum changed", "", "", flip(4), kBadCRC},
      {"zlib header changed (the inflate fails)", "", "", flip(8), kBadCRC},
      {"a byte in the middle of the stream changed", "", "", flip(3000), kBadCRC},
      {"enciphered, intact", kKey, kKey, {}, ""},
      {"enciphered, wrong key (the inflate fails)", kKey, "otra-clave-cualquiera", {}, kBadKey},
      {"enciphered, checksum changed", kKey, kKey, flip(4), kBadKey},
      {"enciphered, a byte in the middle changed", kKey, kKey, flip(3000), kBadKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    x_.Close();  // Windows refuses to rewrite a package that is still open
    WriteOneBlockPackage(
        path, c.key, content,
        [&](std::vector<uint8_t>& block) {
          EXPECT_GT(archive::ParseBlockHeader(block.data()).BlockLength, 0);  // compressed
          if (c.damage) c.damage(block);
        },
        kLargeBlockSize);
    answer_ = c.answer;
    EXPECT_EQ(Extract(path), c.failure);
    if (c.failure.empty()) {
      EXPECT_EQ(ReadFile(dir_ / "dest\\a.txt"), plain);
    }
    EXPECT_EQ(FailureText([this] { x_.VerifyAll(); }), c.failure);
  }
}

// The application's own inflate is only ever given bytes that have checked out.
TEST_F(Cipher, OwnInflateNeverSeesUncheckedBytes) {
  const std::string path = dir_ / "a.arc";
  const std::vector<uint8_t> content = LargeBlockContent();
  int calls = 0;
  x_.OnUncompressBlock = [&](archive::TObject*, uint8_t* dest, int& destSize, const uint8_t* source, int sourceSize) {
    ++calls;
    size_t produced = 0;
    const bool ok =
        archive::InflateBlock(source, static_cast<size_t>(sourceSize), dest, static_cast<size_t>(destSize), produced);
    destSize = static_cast<int>(produced);
    return ok;
  };
  for (const std::string key : {"", "clave-de-prueba"}) {
    SCOPED_TRACE(key);
    answer_ = key;
    calls = 0;
    x_.Close();  // Windows refuses to rewrite a package that is still open
    WriteOneBlockPackage(
        path, key, content, [](std::vector<uint8_t>& block) { block[4] ^= 1; }, kLargeBlockSize);
    EXPECT_EQ(Extract(path), key.empty() ? kBadCRC : kBadKey);
    EXPECT_EQ(calls, 0);
    x_.Close();
    WriteOneBlockPackage(path, key, content, {}, kLargeBlockSize);
    EXPECT_EQ(Extract(path), "");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ReadFile(dir_ / "dest\\a.txt"), std::string(content.begin(), content.end()));
  }
}

// The schedule of the key in force is kept, and any other key (a dropped one included)
// replaces it: the same group enciphers as it would on a fresh cipher, whatever keys
// came before.
TEST(CipherKeys, ScheduleFollowsEveryChangeOfKey) {
  auto enciphered = [](archive::TBlowFish& cipher, const std::string& key) {
    std::vector<uint8_t> group = Bytes("grupo-08");
    cipher.SetKey(key);
    cipher.EncryptBuffer(group.data(), group.size());
    return group;
  };
  const std::vector<std::string> keys = {"clave-primera", "clave-primera", "clave-segunda", "corta",
                                         "clave-primera", "clave-segunda", "clave-segunda", ""};
  archive::TBlowFish reused;
  for (const std::string& key : keys) {
    archive::TBlowFish fresh;
    EXPECT_EQ(enciphered(reused, key), enciphered(fresh, key)) << key;
  }
  EXPECT_NE(enciphered(reused, "clave-primera"), enciphered(reused, "clave-segunda"));
}

TEST(WriterKeys, RefusesKeysOutsideTenToSixtyFiveCharacters) {
  TempDir dir;
  for (std::string key : {std::string("corta"), std::string(66, 'k')}) {
    archive::ArchiveOptions options;
    options.Key = key;
    EXPECT_THROW(archive::ArchiveWriter(dir / "PAQ.EXE", options), Exception) << key;
  }
  archive::ArchiveOptions options;
  options.Key = "123456789";
  EXPECT_EQ(FailureText([&] { archive::ArchiveWriter writer(dir / "PAQ.EXE", options); }),
            "La clave es muy corta. Debe contener almenos 10 caracteres.");
}

}  // namespace
