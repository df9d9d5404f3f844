// Writes the seed corpora of the fuzz targets, made by the project's own code, so that the
// committed seeds are small, reviewable and reproducible.
//
//   fuzz_make_corpus DIR           writes DIR/<target>/<seed> for every seed
//   fuzz_make_corpus --check DIR   compares instead: fails on a seed that is missing or
//                                  different, and on a file no seed explains
//
// A new target adds one seed set to kSeedSets below (and the folder it writes is then
// committed under fuzz/corpus/).
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "archive/block_encoder.h"
#include "archive/byte_io.h"
#include "archive/format.h"
#include "archive/trailer.h"
#include "archive/writer.h"
#include "fuzz/package_files.h"
#include "os/errors.h"
#include "os/text.h"
#include "tests/support/content.h"
#include "tests/support/test_package.h"
#include "tests/unit/archive/signed_image.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

struct CorpusSeed {
  std::string Name;
  std::string Bytes;
};

struct SeedSet {
  const char* Target;
  std::vector<CorpusSeed> (*Make)();
};

std::string Utf8(const std::string& cp1252) { return os::Utf8FromCp1252(cp1252); }

std::string Utf16Bytes(const std::u16string& text) {
  std::string bytes;
  for (char16_t u : text) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

// Manifest text, then NUL-separated stored paths (code page 1252) for CodeFor.
std::string WithPaths(const std::string& manifest, const std::vector<std::string>& paths) {
  std::string bytes = manifest;
  for (const std::string& path : paths) bytes += '\0' + path;
  return bytes;
}

std::vector<CorpusSeed> ManifestSeeds() {
  const std::string full =
      "# Paquete de ejemplo\n"
      "program-code  = AEAT-390\n"
      "version       = 1.2\n"
      "update        = no\n"
      "date          = 2013-01-21\n"
      "package-code  = AEAT-390-12\n"
      "target-module = RURAR\n"
      "comment       = " +
      Utf8(Es("Declaración resumen anual")) +
      "\n"
      "default-code  = R\n"
      "[codes]\n"
      "Programa\\*.EXE = P\n"
      "Datos/*        = I\n"
      "*.ini          = N\n"
      "Ayuda\\?\\*.pdf  = 1\n";
  return {
      {"full", WithPaths(full, {"Programa\\RURAR.EXE", "Datos\\2013\\iva.dat", "390-12\\_ QUOR390.INI _",
                                "Ayuda\\a\\guia.PDF", "otro.txt"})},
      {"bom_crlf", "\xEF\xBB\xBFprogram-code = X\r\nupdate = yes\r\n; nota\r\n[codes]\r\n* = X\r\n"},
      {"accents", WithPaths("target-module = " + Utf8(Es("Contabilidad ñ")) + "\n" + "[codes]\n" +
                                Utf8(Es("Información\\*.PDF")) + " = F\n" + Utf8(Es("*año*")) + " = 6\n",
                            {Es("Información\\guía.pdf"), Es("INFORMACIÓN\\X.PDF"), Es("datos\\AÑO.txt")})},
      {"bad_version", "version = 1.2.3\n"},
      {"bad_date", "date = 2013-02-30x\n"},
      {"bad_update", "update = maybe\n"},
      {"bad_section", "[otra]\n"},
      {"bad_line", "program-code AEAT\n"},
      {"long_code", "program-code = 123456789012345678\n"},
      {"long_install_code", "[codes]\n*.EXE = PX\n"},
      {"unknown_key", "version = 2\nclave = valor\n"},
  };
}

std::vector<CorpusSeed> TextPathSeeds() {
  std::string allBytes;
  for (int c = 0; c < 256; ++c) allBytes += static_cast<char>(c);
  const std::string accented = Es("C:\\QUOR\\Programa\\Instalación Año€.EXE");
  return {
      {"cp1252_path", accented},
      {"all_bytes", allBytes},
      {"utf8_text", Utf8(accented + Es(" … ™ Œ ž"))},
      {"utf16_text", Utf16Bytes(os::Utf16FromCp1252(Es("Configuración €")) + u"\xD83D\xDE00 \xDC00.txt")},
      {"bad_utf8", "\xC3(\xE2\x82 \xF0\x9F\x98\x80 \xFF\xFE \xED\xA0\x80 end\xE2"},
      {"unc_path", "\\\\servidor\\compartido\\Datos\\archivo.tar.gz"},
      {"stored_name", "390-12\\Esquema_2012.XMD"},
      {"odd_delimiters", "a:b:c.d\\e.\\f:"},
  };
}

// Label width (2 bytes, little-endian), width salt, then the path.
CorpusSeed Display(const char* name, int width, int salt, const std::string& path) {
  std::string bytes{static_cast<char>(width & 0xFF), static_cast<char>(width >> 8), static_cast<char>(salt)};
  return {name, bytes + path};
}

std::vector<CorpusSeed> PathDisplaySeeds() {
  return {
      Display("fits", 1000, 0, "C:\\QUOR\\RURAR\\Programa\\RURAR.EXE"),
      Display("drive", 120, 3, "C:\\QUOR\\RURAR\\Programa\\RURAR.EXE"),
      Display("unc", 90, 7, "\\\\servidor\\comp\\QUOR\\Datos\\Contabilidad\\fichero.dat"),
      Display("root", 20, 11, "\\QUOR\\x\\y.txt"),
      Display("cut_before", 60, 5, "C:\\...\\Programa\\RURAR.EXE"),
      Display("name_only", 0, 1, Es("C:\\Año\\Instalación\\LEEME.TXT")),
      Display("backslashes", 8, 2, "\\\\\\\\x\\\\y"),
  };
}

// ---- the archive engine's targets: bytes written by the engine's own writer ----------

std::string AsString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The seeds' vocabulary, which the committed seeds were written with.
const char* const kSeedWords[] = {"modelo ", "390 ", "IVA ", "resumen ", "anual ", "\r\n", "base ", "cuota "};

std::string TextContent(size_t size, uint32_t seed) {
  return AsString(test_support::TextContent(size, seed, kSeedWords));
}

// Numbered lines: compresses to about a tenth, blocks of 4096 bytes included.
std::string LinesContent(size_t size) {
  std::string out;
  for (int line = 0; out.size() < size; ++line) {
    char text[32];
    std::snprintf(text, sizeof text, "linea %04d modelo 390\r\n", line % 10000);
    out += text;
  }
  out.resize(size);
  return out;
}

std::string NoiseContent(size_t size, uint32_t seed) { return AsString(test_support::NoiseContent(size, seed)); }

// 10 January 2013 11:52:54, the date of the product's packages.
constexpr os::TDateTime kFileDate = 41284.49506944444;

struct PackageFile {
  std::string Name;
  std::string Content;
  int32_t Attributes = 0x20;
  uint8_t UserTag = 'R';
  bool Folder = false;
};

// Small blocks, so that files of a few hundred bytes have several; a short stub and
// packaging block before the archive, the trailer after it.
archive::ArchiveOptions SeedOptions() {
  archive::ArchiveOptions options;
  options.ArchiveId = 4242;
  options.BlockSize = 1024;
  options.ProgramCode = "AEAT-390";
  options.ProgramVersion = 1.2;
  options.ProgramDate = 0xE235;
  options.PackageCode = "AEAT-390-12";
  options.TargetModule = "RURAR";
  options.PackageDate = 41295;
  const std::string stub = "MZ" + std::string(62, '\x90');
  options.Stub.assign(stub.begin(), stub.end());
  options.PackagingBlock.assign(32, 0);
  return options;
}

// An archive file alone: no stub, no packaging block, no trailer.
archive::ArchiveOptions ArchiveOnlyOptions(const std::string& comment) {
  archive::ArchiveOptions options = SeedOptions();
  options.Stub.clear();
  options.PackagingBlock.clear();
  options.WriteTrailer = false;
  options.Comment = comment;
  return options;
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) throw Exception("cannot read " + path.string());
  return bytes;
}

// The package's files, first file first.
std::vector<std::string> PackageFiles(const archive::ArchiveOptions& options, const std::vector<PackageFile>& files) {
#ifdef _WIN32
  const int pid = _getpid();
#else
  const int pid = getpid();
#endif
  const fs::path folder = fs::temp_directory_path() / ("quor-make-corpus-" + std::to_string(pid));
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::vector<std::string> written;
  try {
    std::vector<test_support::TestEntry> entries;
    for (const PackageFile& file : files)
      entries.push_back({file.Name, std::vector<uint8_t>(file.Content.begin(), file.Content.end()), file.Attributes,
                         file.UserTag, file.Folder});
    const std::string first = (folder / fuzz::PackageFileName(0)).string();
    for (const std::string& path : test_support::WriteTestPackage(first, options, entries, kFileDate).Files)
      written.push_back(ReadWhole(path));
  } catch (...) {
    fs::remove_all(folder);
    throw;
  }
  fs::remove_all(folder);
  return written;
}

// Files joined as one input.
std::string Joined(const std::vector<std::string>& files) {
  std::string input;
  if (!fuzz::JoinPackageFiles(files, input)) throw Exception("a segment holds the separator");
  return input;
}

// The package's files (first file first) joined as one input.
std::string Package(const archive::ArchiveOptions& options, const std::vector<PackageFile>& files) {
  return Joined(PackageFiles(options, files));
}

std::vector<PackageFile> PlainFiles() {
  return {
      {"LEEME.TXT", TextContent(2600, 1)},
      {"Datos\\", "", 0x10, 'I', true},
      {"Datos\\vacio.dat", "", 0x20, 'I'},
      {"Programa\\RURAR.INI", TextContent(200, 2), 0x21, 'P'},
  };
}

std::vector<CorpusSeed> ExtractSeeds() {
  archive::ArchiveOptions encrypted = SeedOptions();
  encrypted.Key = fuzz::kFuzzKey;
  archive::ArchiveOptions segmented = SeedOptions();
  segmented.SegmentSize = 1400;
  archive::ArchiveOptions solid = SeedOptions();
  solid.Solid = true;
  archive::ArchiveOptions bare = ArchiveOnlyOptions(Es("Paquete de prueba, sin instalador"));
  bare.HeaderFlags |= archive::hfKeepKey;
  return {
      {"plain", Package(SeedOptions(), PlainFiles())},
      {"raw", Package(SeedOptions(), {{"iva.jar", NoiseContent(700, 3)}, {"390-12\\LEEME.TXT", TextContent(100, 4)}})},
      {"encrypted", Package(encrypted, {{"Ayuda.pdf", TextContent(1500, 5)}, {"clave.bin", NoiseContent(100, 6)}})},
      {"segmented",
       Package(segmented,
               {{"a.txt", TextContent(2600, 7)}, {"b.bin", NoiseContent(500, 8)}, {"c.txt", TextContent(300, 9)}})},
      {"solid", Package(solid, {{"a.txt", TextContent(1200, 10)}, {"b.bin", NoiseContent(200, 11)}})},
      {"archive_only", Package(bare, {{"Programa\\RURAR.EXE", TextContent(900, 12), 0x20, 'P'}})},
  };
}

// The first file of packages of every kind: the trailer, the header and what Open reads.
std::vector<CorpusSeed> HeaderSeeds() {
  archive::ArchiveOptions segmented = SeedOptions();
  segmented.SegmentSize = 700;
  archive::ArchiveOptions solid = SeedOptions();
  solid.Solid = true;
  archive::ArchiveOptions bare = ArchiveOnlyOptions("Comentario");
  bare.Version = 0;
  const std::vector<PackageFile> one = {{"LEEME.TXT", TextContent(300, 13)}};
  return {
      {"installer", Package(SeedOptions(), one)},
      {"first_segment", fuzz::SplitPackageFiles(Package(segmented, {{"a.txt", TextContent(1500, 14)}})).front()},
      {"solid", Package(solid, one)},
      {"archive_only", Package(bare, one)},
  };
}

// Packages on program headers, unsigned and as signing leaves them (padding, then the
// certificate table the security directory names), one with another archive hidden in
// its table, and the headers alone.
std::vector<CorpusSeed> TrailerSeeds() {
  auto onHeaders = [](bool pe32plus, size_t tail) {
    archive::ArchiveOptions options = SeedOptions();
    const std::string headers = signed_image::ProgramHeaders(pe32plus);
    options.Stub.assign(headers.begin(), headers.end());
    options.PackagingBlock.assign(tail, 0);
    return Package(options, {{"LEEME.TXT", TextContent(100, 21)}});
  };
  const std::string unsignedPackage = onHeaders(true, 0);
  const std::string signedPackage = signed_image::Signed(onHeaders(true, 3), 64);
  const std::string hidden = unsignedPackage.substr(512, unsignedPackage.size() - 512 - 8);  // after the stub
  return {
      {"unsigned", unsignedPackage},
      {"signed", signedPackage},
      {"signed_hidden_archive", signed_image::Tampered(signedPackage, signed_image::Tamper::ArchiveInEntry, hidden)},
      {"signed_pe32", signed_image::Signed(onHeaders(false, 0), 64, false)},
      {"headers_only", signed_image::ProgramHeaders()},
  };
}

// The files of a package written in exactly COUNT segments.
std::vector<std::string> Segments(const char* name, const archive::ArchiveOptions& options,
                                  const std::vector<PackageFile>& files, size_t count) {
  std::vector<std::string> written;
  try {
    written = PackageFiles(options, files);
  } catch (const Exception& e) {
    throw Exception(std::string(name) + ": " + e.what());
  }
  if (written.size() != count) {
    std::string sizes;
    for (const std::string& file : written) sizes.append(" ").append(std::to_string(file.size()));
    throw Exception(std::string(name) + ": " + std::to_string(written.size()) + " segment files, not " +
                    std::to_string(count) + " (bytes:" + sizes + ")");
  }
  return written;
}

// Rewrites the header of a package's file in place (the first file's at the offset its
// trailer gives).
void PatchHeader(std::string& file, bool first, void (*change)(archive::TArchiveHeader&)) {
  auto* bytes = reinterpret_cast<uint8_t*>(file.data());
  size_t start = 0;
  if (first && file.size() >= archive::kTrailerSize &&
      archive::GetInt32(bytes + file.size() - archive::kTrailerSize) == archive::kTrailerMagic)
    start = static_cast<size_t>(archive::GetInt32(bytes + file.size() - 4));
  if (start + archive::kHeaderFixedSize > file.size()) throw Exception("no header to patch");
  archive::TArchiveHeader header;
  archive::ParseHeaderLead(bytes + start, header);
  const auto commentLength = static_cast<size_t>(archive::ParseHeaderBody(bytes + start, header));
  header.Comment = file.substr(start + archive::kHeaderFixedSize, commentLength);
  change(header);
  const std::vector<uint8_t> patched = archive::SerializeHeader(header);
  if (patched.size() != archive::kHeaderFixedSize + commentLength) throw Exception("the patched header changed size");
  std::copy(patched.begin(), patched.end(), bytes + start);
}

// Packages over two or three segment files, and segments of sibling packages mixed: the
// same files, archive id and segment size, written with a BlockSize of 1024 and of 4096,
// so that the file continued in segment 2 is the same in both. A mixed segment's header
// says 1024 like its partner's, although its blocks inflate to 4096 bytes (the engine
// must refuse them); a mutation of that one field makes the headers disagree.
std::vector<CorpusSeed> SegmentsSeeds() {
  archive::ArchiveOptions small = SeedOptions();
  small.SegmentSize = 1000;
  archive::ArchiveOptions large = small;
  large.BlockSize = 4096;
  const std::vector<PackageFile> files = {{"largo.txt", LinesContent(7000)}, {"b.bin", NoiseContent(100, 21)}};
  const std::vector<std::string> smallFiles = Segments("small blocks", small, files, 2);
  const std::vector<std::string> largeFiles = Segments("large blocks", large, files, 2);
  auto saysSmall = [](archive::TArchiveHeader& header) { header.BlockSize = 1024; };
  // The forward case: segment 2 carries the larger blocks.
  std::vector<std::string> forward = {smallFiles[0], largeFiles[1]};
  PatchHeader(forward[1], false, saysSmall);
  // The mirror case: segment 1 carries them, and its totals, no larger than its own, send
  // Open to the last segment first.
  std::vector<std::string> backward = {largeFiles[0], smallFiles[1]};
  PatchHeader(backward[0], true, [](archive::TArchiveHeader& header) {
    header.BlockSize = 1024;
    header.Totals = header.SegmentTotals;
  });

  archive::ArchiveOptions three = SeedOptions();
  three.SegmentSize = 750;
  three.Key = fuzz::kFuzzKey;
  archive::ArchiveOptions solid = SeedOptions();
  solid.SegmentSize = 1200;
  solid.Solid = true;
  return {
      {"two", Joined(smallFiles)},
      {"three_encrypted",
       Joined(Segments(
           "three", three,
           {{"a.txt", LinesContent(3000)}, {"Datos\\", "", 0x10, 'I', true}, {"Datos\\b.bin", NoiseContent(200, 23)}},
           3))},
      {"solid_two",
       Joined(Segments("solid", solid, {{"a.txt", TextContent(900, 24)}, {"b.bin", NoiseContent(500, 25)}}, 2))},
      {"block_sizes_forward", Joined(forward)},
      {"block_sizes_backward", Joined(backward)},
  };
}

// The first byte chooses the outer package (solid_fuzz.cpp), the rest is the inner
// archive as the writer makes it for a solid package: no stub, no trailer, one segment.
CorpusSeed SolidSeed(const char* name, uint8_t choice, const archive::ArchiveOptions& inner,
                     const std::vector<PackageFile>& files) {
  return {name, std::string(1, static_cast<char>(choice)) + PackageFiles(inner, files).front()};
}

std::vector<CorpusSeed> SolidSeeds() {
  archive::ArchiveOptions plain = ArchiveOnlyOptions("");
  archive::ArchiveOptions encrypted = plain;
  encrypted.Key = fuzz::kFuzzKey;
  archive::ArchiveOptions large = plain;
  large.BlockSize = 4096;
  return {
      SolidSeed("plain", 0, plain, PlainFiles()),
      SolidSeed("encrypted_skip", 8, encrypted,
                {{"Ayuda.pdf", TextContent(1500, 26)}, {"clave.bin", NoiseContent(100, 27)}}),
      SolidSeed("outer_segments", 4 | 1, large, {{"a.txt", TextContent(5000, 28)}, {"b.bin", NoiseContent(1500, 29)}}),
      SolidSeed("inner_larger_blocks", 0, large, {{"a.txt", TextContent(9000, 30)}}),
  };
}

CorpusSeed EntrySeed(const char* name, const archive::TFileEntry& entry) {
  const std::vector<uint8_t> bytes = archive::SerializeEntry(entry);
  return {name, std::string(bytes.begin(), bytes.end())};
}

std::vector<CorpusSeed> EntrySeeds() {
  archive::TFileEntry file;
  file.Name = "390-12\\Esquema_2012.XMD";
  file.FileDate = kFileDate;
  file.Attributes = 0x2021;
  file.Segment = 1;
  file.EntryOffset = archive::kHeaderFixedSize;
  file.Flags = archive::efOwnEntry | archive::efLastPart;
  file.Size = file.PartSize = 24724;
  file.StoredSize = file.PartStoredSize = 4615;
  file.UserTag = 'R';
  archive::TFileEntry folder = file;
  folder.Name = "Datos\\Sub\\";
  folder.Flags = archive::efOwnEntry | archive::efFolder;
  folder.Size = folder.PartSize = folder.StoredSize = folder.PartStoredSize = 0;
  archive::TFileEntry part = file;
  part.Segment = 2;
  part.FileOffset = 65536;
  part.Flags = archive::efOwnEntry | archive::efEncrypted;
  std::vector<CorpusSeed> seeds = {EntrySeed("file", file), EntrySeed("folder", folder),
                                   EntrySeed("encrypted_part", part)};
  const char* const names[][2] = {
      {"dotdot", "..\\..\\fuera.txt"},
      {"drive", "C:\\Windows\\sistema.dll"},
      {"share", "\\\\servidor\\recurso\\a.txt"},
      {"slashes", "a/b/../c.txt"},
      {"device", "Datos\\CON"},
      {"stream", "Datos\\nombre:flujo"},
  };
  for (const auto& [seed, name] : names) {
    archive::TFileEntry entry = file;
    entry.Name = name;
    seeds.push_back(EntrySeed(seed, entry));
  }
  const std::pair<const char*, double> dates[] = {
      {"date_nan", std::numeric_limits<double>::quiet_NaN()},
      {"date_infinite", std::numeric_limits<double>::infinity()},
      {"date_far", -1e300},
  };
  for (const auto& [seed, date] : dates) {
    archive::TFileEntry entry = file;
    entry.FileDate = date;
    seeds.push_back(EntrySeed(seed, entry));
  }
  return seeds;
}

// Key length, key, capacity - 1 (two bytes), stored bytes as the block encoder makes them.
CorpusSeed BlockSeed(const char* name, const std::string& key, const std::string& data) {
  archive::BlockEncoder encoder(1024, {9}, key);
  std::vector<uint8_t> block;
  encoder.Encode(reinterpret_cast<const uint8_t*>(data.data()), data.size(), block);
  std::string bytes(1, static_cast<char>(key.size()));
  bytes += key;
  bytes += std::string{static_cast<char>(1023 & 0xFF), static_cast<char>(1023 >> 8)};
  bytes.append(block.begin() + archive::kBlockHeaderSize, block.end());
  return {name, bytes};
}

std::vector<CorpusSeed> BlockSeeds() {
  return {
      BlockSeed("compressed", "", TextContent(1024, 15)),
      BlockSeed("raw", "", NoiseContent(300, 16)),
      BlockSeed("encrypted", fuzz::kFuzzKey, TextContent(700, 17)),
      BlockSeed("empty", "", ""),
  };
}

// Capacity (three bytes, little-endian), then a zlib stream.
CorpusSeed InflateSeed(const char* name, size_t capacity, const std::string& stream) {
  std::string bytes{static_cast<char>(capacity), static_cast<char>(capacity >> 8), static_cast<char>(capacity >> 16)};
  return {name, bytes + stream};
}

// Data compressed by zlib at Level with Strategy, one zlib stream.
std::string ZlibStream(const std::string& data, int level, int strategy = Z_DEFAULT_STRATEGY, int memLevel = 8) {
  z_stream z{};
  std::string out(compressBound(static_cast<uLong>(data.size())) + 64, '\0');
  if (deflateInit2(&z, level, Z_DEFLATED, 15, memLevel, strategy) != Z_OK) throw Exception("deflateInit2");
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&z, Z_FINISH);
  deflateEnd(&z);
  if (result != Z_STREAM_END) throw Exception("deflate");
  out.resize(z.total_out);
  return out;
}

// Bytes of geometric frequencies (each value about 0.58 times as frequent as the one
// before), few repeats to match: zlib gives the rare values codewords of 13 to 15 bits, past
// the 12 bits a decode table holds; with a symbol buffer of 8192 (memory level 7) it ends
// a block several times, so that the stream holds several dynamic blocks that have them.
std::string GeometricBytes(size_t size) {
  std::string bytes(size, '\0');
  uint32_t state = 24;
  for (char& b : bytes) {
    uint8_t v = 0;
    while (v < 255 && ((state = state * 1103515245u + 12345u) >> 16) % 100 < 58) ++v;
    b = static_cast<char>(v);
  }
  return bytes;
}

std::vector<CorpusSeed> InflateDiffSeeds() {
  const std::string text = TextContent(30000, 21);
  const std::string geometric = GeometricBytes(40000);
  const std::string small = TextContent(600, 22);
  return {
      InflateSeed("level1", text.size(), ZlibStream(text, 1)),
      InflateSeed("level6", text.size(), ZlibStream(text, 6)),
      InflateSeed("level9_exact", text.size(), ZlibStream(text, 9)),
      InflateSeed("level9_short", text.size() - 1, ZlibStream(text, 9)),
      InflateSeed("stored", small.size(), ZlibStream(small, 0)),
      InflateSeed("fixed", small.size(), ZlibStream(small, 9, Z_FIXED)),
      InflateSeed("huffman_only", small.size(), ZlibStream(small, 9, Z_HUFFMAN_ONLY)),
      InflateSeed("noise", 700, ZlibStream(NoiseContent(700, 23), 9)),
      InflateSeed("empty", 0, ZlibStream("", 9)),
      InflateSeed("trailing_bytes", small.size(), ZlibStream(small, 9) + "tail"),
      InflateSeed("long_codes", geometric.size(), ZlibStream(geometric, 9, Z_DEFAULT_STRATEGY, 7)),
  };
}

// K (four bytes, little-endian), then the first segment's name.
CorpusSeed SegmentNameSeed(const char* name, int32_t k, const std::string& fileName) {
  const auto u = static_cast<uint32_t>(k);
  std::string bytes{static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
                    static_cast<char>(u >> 24)};
  return {name, bytes + fileName};
}

std::vector<CorpusSeed> SegmentNameSeeds() {
  return {
      SegmentNameSeed("second", 2, "C:\\PAQ\\DATOS.EXE"),
      SegmentNameSeed("numbered_base", 3, "C:\\PAQ\\DATOS-1.EXE"),
      SegmentNameSeed("share", 1000, "\\\\servidor\\recurso\\INSTALAR.EXE"),
      SegmentNameSeed("bare", 0, "DATOS"),
      SegmentNameSeed("dots", -5, "a-12-3.x.y"),
      SegmentNameSeed("largest", std::numeric_limits<int32_t>::max(), "C:DATOS-.EXE"),
  };
}

std::vector<CorpusSeed> JournalSeeds() {
  return {
      {"commit",
       "F\tC:\\QUOR\\RURAR\\\t~Quor-1a.tmp\tRURAR.EXE\t~Quor-2b.old\n"
       "F\tC:\\QUOR\\RURAR\\Datos\\\t~Quor-3c.tmp\tNUEVO.DAT\t\nEND\n"},
      {"stage", "N\tC:\\QUOR\\\nN\tC:\\QUOR\\RURAR\\\nD\tC:\\QUOR\\RURAR\\\nD\tC:\\QUOR\\RURAR\\Da"},
  };
}

// One set per fuzz target, named as the target (a variant shares its target's seeds).
const SeedSet kSeedSets[] = {
    {"manifest", ManifestSeeds},
    {"text_path", TextPathSeeds},
    {"path_display", PathDisplaySeeds},
    {"header", HeaderSeeds},
    {"entry", EntrySeeds},
    {"block", BlockSeeds},
    {"segment_name", SegmentNameSeeds},
    {"journal", JournalSeeds},
    {"extract", ExtractSeeds},
    {"extract_nocheck", ExtractSeeds},
    {"segments", SegmentsSeeds},
    {"solid", SolidSeeds},
    {"trailer", TrailerSeeds},
    {"inflate_diff", InflateDiffSeeds},
};

bool ReadFile(const fs::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}

// Writes or checks one target's folder; returns the number of problems found.
int Process(const fs::path& root, const SeedSet& set, bool check) {
  const fs::path folder = root / set.Target;
  std::error_code error;
  if (!check && !fs::create_directories(folder, error) && error) {
    std::fprintf(stderr, "%s: cannot create the folder\n", folder.string().c_str());
    return 1;
  }
  int problems = 0;
  std::set<std::string> names;
  for (const CorpusSeed& seed : set.Make()) {
    names.insert(seed.Name);
    const fs::path file = folder / seed.Name;
    std::string stored;
    if (check && (!ReadFile(file, stored) || stored != seed.Bytes)) {
      std::fprintf(stderr, "%s: missing or not what the generator writes\n", file.string().c_str());
      ++problems;
    } else if (!check && !WriteFile(file, seed.Bytes)) {
      std::fprintf(stderr, "%s: cannot be written\n", file.string().c_str());
      ++problems;
    }
  }
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (names.count(entry.path().filename().string()) == 0) {
      std::fprintf(stderr, "%s: not a seed of the generator (a finding belongs in regressions/)\n",
                   entry.path().string().c_str());
      if (check) ++problems;
    }
  }
  if (error) {
    std::fprintf(stderr, "%s: cannot be listed\n", folder.string().c_str());
    ++problems;
  }
  if (problems == 0) std::printf("%s: %zu seeds %s\n", set.Target, names.size(), check ? "current" : "written");
  return problems;
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (argc != 2 + (check ? 1 : 0)) {
    std::fprintf(stderr, "usage: %s [--check] DIR\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[argc - 1];
  int problems = 0;
  try {
    for (const SeedSet& set : kSeedSets) problems += Process(root, set, check);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", os::Utf8FromCp1252(e.what()).c_str());
    return 1;
  }
  return problems == 0 ? 0 : 1;
}
