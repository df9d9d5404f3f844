// Writes the seed corpora of the fuzz targets, made by the project's own code, so that the
// committed seeds are small, reviewable and reproducible.
//
//   fuzz_make_corpus DIR           writes DIR/<target>/<seed> for every seed
//   fuzz_make_corpus --check DIR   compares instead: fails on a seed that is missing or
//                                  different, and on a file no seed explains
//
// A new target adds one seed set to kSeedSets below (and the folder it writes is then
// committed under fuzz/corpus/).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "os/text.h"

namespace fs = std::filesystem;

namespace {

struct TSeed {
  std::string Name;
  std::string Bytes;
};

struct TSeedSet {
  const char* Target;
  std::vector<TSeed> (*Make)();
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

std::vector<TSeed> ManifestSeeds() {
  const std::string full =
      "# Paquete de ejemplo\n"
      "program-code  = AEAT-390\n"
      "version       = 1.2\n"
      "update        = no\n"
      "date          = 2013-01-21\n"
      "package-code  = AEAT-390-12\n"
      "target-module = RURAR\n"
      "comment       = " + Utf8(Es("Declaración resumen anual")) + "\n"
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

std::vector<TSeed> TextPathSeeds() {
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
TSeed Display(const char* name, int width, int salt, const std::string& path) {
  std::string bytes{static_cast<char>(width & 0xFF), static_cast<char>(width >> 8), static_cast<char>(salt)};
  return {name, bytes + path};
}

std::vector<TSeed> PathDisplaySeeds() {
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

// One set per fuzz target, named as the target. The archive engine's targets add theirs
// here: packages written by the engine's own writer (plain, raw and folder entries,
// encrypted, segmented, solid).
const TSeedSet kSeedSets[] = {
    {"manifest", ManifestSeeds},
    {"text_path", TextPathSeeds},
    {"path_display", PathDisplaySeeds},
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
int Process(const fs::path& root, const TSeedSet& set, bool check) {
  const fs::path folder = root / set.Target;
  std::error_code error;
  if (!check && !fs::create_directories(folder, error) && error) {
    std::fprintf(stderr, "%s: cannot create the folder\n", folder.string().c_str());
    return 1;
  }
  int problems = 0;
  std::set<std::string> names;
  for (const TSeed& seed : set.Make()) {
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
  for (const TSeedSet& set : kSeedSets) problems += Process(root, set, check);
  return problems == 0 ? 0 : 1;
}
