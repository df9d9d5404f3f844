/*
 * Generates synthetic file trees reproducibly from a seed. WriteContent fills a fixed set of
 * folders with text, code-like and incompressible files until a byte total is reached.
 * WriteManyFiles writes a given number of small files over many nested folders, each folder with
 * one kind of content. Both start by deleting the target folder and draw every size, kind, name
 * and date from a single Random in a fixed order. The same seed and arguments therefore give the
 * same tree, and any change to the order of draws changes all files after it.
 */
#include "bench/content.h"

#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace bench {

namespace {

class Random {
 public:
  // The seed is multiplied and offset, so seed 0 still starts from a nonzero state. An all-zero
  // state would make Next return 0 forever.
  explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
  uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
  }
  // Only the upper 32 bits are used. n must not be 0, since the modulo would divide by zero.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>((Next() >> 32) % n); }
  // Small values far more often than large ones, as words and opcodes occur.
  uint32_t Skewed(uint32_t n) { return Below(Below(n) + 1); }

 private:
  uint64_t state_;
};

// Skewed draws favour the front of this list, so its first words appear far more often than the
// short ones at the end.
const char* const kWords[] = {
    "asiento",     "cuenta",     "debe",      "haber",      "saldo",        "ejercicio",
    "empresa",     "factura",    "proveedor", "cliente",    "IVA",          "retencion",
    "balance",     "sumas",      "perdidas",  "ganancias",  "amortizacion", "inmovilizado",
    "tesoreria",   "banco",      "caja",      "nomina",     "seguridad",    "social",
    "impuesto",    "sociedades", "modelo",    "trimestre",  "declaracion",  "resumen",
    "anual",       "diario",     "mayor",     "apertura",   "cierre",       "regularizacion",
    "existencias", "compras",    "ventas",    "gastos",     "ingresos",     "capital",
    "reservas",    "resultado",  "deudores",  "acreedores", "efectos",      "comerciales",
    "a",           "de",         "la",        "el",         "en",           "por",
    "con",         "para",       "del",       "los",        "las",          "y",
    "que",         "se",         "su",        "al",
};
constexpr uint32_t kWordCount = sizeof kWords / sizeof kWords[0];

void Append(std::string& out, const char* text) { out += text; }

std::string Words(Random& r, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i) out += ' ';
    out += kWords[r.Skewed(kWordCount)];
  }
  return out;
}

// Data exports, reports and markup, in turns.
std::string MakeText(Random& r, size_t size) {
  std::string out;
  out.reserve(size + 256);
  // The style is drawn once, so a whole file has a single format.
  int style = static_cast<int>(r.Below(3));
  char line[256];
  // The loop ends after the line that passes size, and resize then cuts it mid-line. The extra 256
  // reserved bytes cover that one line, since snprintf caps each line at 255 characters.
  for (int n = 1; out.size() < size; ++n) {
    switch (style) {
      case 0:
        std::snprintf(line, sizeof line, "%06d;%02u/%02u/%04u;%u%07u;%s;%u,%02u;%u,%02u\r\n", n, r.Below(28) + 1,
                      r.Below(12) + 1, 2010 + r.Below(15), 4 + r.Below(6), r.Below(10000), Words(r, 3).c_str(),
                      r.Below(100000), r.Below(100), r.Below(1000), r.Below(100));
        break;
      case 1:
        std::snprintf(line, sizeof line, "  %-40s %14u,%02u %14u,%02u\r\n", Words(r, 4).c_str(), r.Below(1000000),
                      r.Below(100), r.Below(1000000), r.Below(100));
        break;
      default:
        std::snprintf(line, sizeof line, "<apunte n=\"%d\" cuenta=\"%u\"><concepto>%s</concepto></apunte>\r\n", n,
                      4300000 + r.Below(2000), Words(r, 5).c_str());
    }
    Append(out, line);
  }
  out.resize(size);
  return out;
}

// Code with its prologues, calls and jumps to a limited set of targets, then tables of
// pointers and constants, identifiers, and the zero padding of aligned sections.
std::string MakeBinary(Random& r, size_t size) {
  // Each entry is appended whole. Skewed favours the first entries, so they dominate the output.
  static const std::vector<std::vector<uint8_t>> kOps = {
      {0x55},
      {0x48, 0x89, 0xE5},
      {0x48, 0x83, 0xEC},
      {0xE8},
      {0x48, 0x8B, 0x45},
      {0x48, 0x89, 0x45},
      {0xC3},
      {0x74},
      {0x75},
      {0xEB},
      {0x48, 0x8D, 0x0D},
      {0x31, 0xC0},
      {0x85, 0xC0},
      {0x5D},
      {0x41, 0x54},
      {0x41, 0x5C},
      {0x0F, 0x84},
      {0x48, 0x8B, 0x0D},
      {0xFF, 0x15},
      {0x90},
  };
  static const char* const kNames[] = {"TFormContabilidad", "TFrameBalance", "ButtonAceptarClick", "FormCreate",
                                       "ImprimirDiario",    "CalcularSaldo", "TDataModuleEmpresa", "AbrirEjercicio"};
  std::string out;
  out.reserve(size + 1024);
  std::vector<uint32_t> targets(64);
  // The 64 targets below 2^20 are shared by the whole file, so call operands repeat the way they
  // would in real code.
  for (uint32_t& t : targets) t = r.Below(1 << 20);
  while (out.size() < size) {
    // Sections are 4096 to 64095 bytes long and each has one kind: six in ten code, two pointers,
    // one names and one zero padding.
    size_t section = 4096 + r.Below(60000);
    size_t end = std::min(size, out.size() + section);
    int kind = static_cast<int>(r.Below(10));
    while (out.size() < end) {
      if (kind < 6) {
        const std::vector<uint8_t>& op = kOps[r.Skewed(static_cast<uint32_t>(kOps.size()))];
        out.append(op.begin(), op.end());
        // Entries starting with 0xE8 or 0xFF get a 4-byte target in host byte order. Other
        // multi-byte entries and the three listed one-byte ones get one byte from {0, 8, 16, 24};
        // the remaining entries get nothing.
        if (op[0] == 0xE8 || op[0] == 0xFF) {
          uint32_t t = targets[r.Skewed(64)];
          out.append(reinterpret_cast<const char*>(&t), 4);
        } else if (op.size() > 1 || op[0] == 0x74 || op[0] == 0x75 || op[0] == 0xEB) {
          out += static_cast<char>(r.Below(4) * 8);
        }
      } else if (kind < 8) {
        // Pointers grow with the output position plus a multiple of 16 below 4096, so neighbouring
        // values share their high bytes.
        uint32_t pointer = 0x00401000 + static_cast<uint32_t>(out.size()) + r.Below(256) * 16;
        out.append(reinterpret_cast<const char*>(&pointer), 4);
      } else if (kind < 9) {
        std::string name = std::string(kNames[r.Below(8)]) + "." + kNames[r.Below(8)];
        out += name;
        out += '\0';
      } else {
        // Padding is added at most 512 bytes at a time and never past the section end.
        out.append(std::min<size_t>(end - out.size(), 512), '\0');
      }
    }
  }
  // Code and pointer steps can run a few bytes past end, so the final resize trims to the exact
  // size.
  out.resize(size);
  return out;
}

// A picture: noise behind its marker, nothing left to gain.
std::string MakePicture(Random& r, size_t size) {
  // After the four marker bytes, every byte comes from Next, eight at a time.
  std::string out = "\xFF\xD8\xFF\xE0";
  out.reserve(size + 8);
  while (out.size() < size) {
    uint64_t v = r.Next();
    out.append(reinterpret_cast<const char*>(&v), 8);
  }
  out.resize(size);
  return out;
}

// Archives (deflated text) and pictures (noise with markers): nothing left to gain.
std::string MakeCompressed(Random& r, size_t size) {
  std::string out;
  out.reserve(size);
  // Half the time the output is made of 256 KiB text chunks, each compressed alone with zlib level
  // 6 and appended until size is reached; resize cuts the last stream.
  if (r.Below(2) == 0) {
    while (out.size() < size) {
      std::string text = MakeText(r, 256 * 1024);
      uLongf packed = compressBound(static_cast<uLong>(text.size()));
      std::vector<Bytef> buffer(packed);
      compress2(buffer.data(), &packed, reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()),
                6);
      out.append(reinterpret_cast<const char*>(buffer.data()), packed);
    }
  } else {
    out = MakePicture(r, size);
  }
  out.resize(size);
  return out;
}

size_t FileSize(Random& r) {
  uint32_t p = r.Below(100);
  // 70% of files fall in 2 KiB to about 202 KiB, 25% in 200 KiB to about 2 MiB, and 5% in 2 to
  // about 12 MiB.
  if (p < 70) return 2048 + r.Below(200 * 1024);
  if (p < 95) return 200 * 1024 + r.Below(1800 * 1024);
  return 2 * 1024 * 1024 + r.Below(10 * 1024 * 1024);
}

// Writes Data as the file Path, dated a few years back (in whole seconds), and counts it.
void WriteDatedFile(const fs::path& path, const std::string& data, Random& r, ContentSummary& summary) {
  std::ofstream file(path, std::ios::binary);
  file.write(data.data(), static_cast<std::streamsize>(data.size()));
  file.close();
  if (!file) throw std::runtime_error("cannot write " + path.string());
  // The date is 1700000000 seconds after the system clock's epoch, less up to 99,999,999 seconds,
  // always a whole second.
  std::chrono::sys_seconds when{std::chrono::seconds{1700000000 - static_cast<int64_t>(r.Below(100000000))}};
  fs::last_write_time(path, std::chrono::file_clock::from_sys(when));
  ++summary.Files;
  summary.Bytes += static_cast<int64_t>(data.size());
}

}  // namespace

ContentSummary WriteContent(const std::string& folder, int64_t totalBytes, uint64_t seed) {
  static const char* const kFolders[] = {"Programa",          "Programa/Ayuda", "Programa/Modulos", "Datos/Empresa0001",
                                         "Datos/Empresa0002", "Informes",       "Recursos/Imagenes"};
  static const char* const kText[] = {".TXT", ".CSV", ".XML", ".INI", ".HTM"};
  static const char* const kBinary[] = {".EXE", ".DLL", ".BPL", ".OCX"};
  static const char* const kCompressed[] = {".JAR", ".ZIP", ".JPG", ".CAB"};
  // Files from an earlier run would otherwise stay and be counted by the benchmarks.
  fs::remove_all(folder);
  for (const char* f : kFolders) fs::create_directories(fs::path(folder) / f);
  Random r(seed);
  ContentSummary summary;
  while (summary.Bytes < totalBytes) {
    // The cap is the remaining byte count plus 1024. For example, with 500 bytes left and a drawn
    // size of 80000, the file is 1524 bytes, so the total overshoots by at most 1024.
    size_t size = std::min<size_t>(FileSize(r), static_cast<size_t>(totalBytes - summary.Bytes) + 1024);
    uint32_t kind = r.Below(100);  // by bytes, about 40% text, 35% binary, 25% compressed
    std::string data, ext;
    if (kind < 40) {
      data = MakeText(r, size);
      ext = kText[r.Below(5)];
    } else if (kind < 75) {
      data = MakeBinary(r, size);
      ext = kBinary[r.Below(4)];
    } else {
      data = MakeCompressed(r, size);
      ext = kCompressed[r.Below(4)];
    }
    char name[32];
    // Names follow the running file count (ARCH0000, ARCH0001, ...), so they never repeat; past
    // 9999 the number simply grows wider.
    std::snprintf(name, sizeof name, "ARCH%04d", summary.Files);
    // The folder is drawn after the content and the extension, and this order of draws is part of
    // what keeps a seed's output fixed.
    fs::path path = fs::path(folder) / kFolders[r.Below(7)] / (name + ext);
    WriteDatedFile(path, data, r, summary);
  }
  return summary;
}

namespace {

// Most files small, some medium, a few of a few hundred KB.
size_t SmallFileSize(Random& r) {
  const uint32_t p = r.Below(100);
  // 65% of files are 200 bytes to about 6.3 KiB, 28% are 6 KiB to about 48 KiB, and 7% are 48 KiB
  // to about 398 KiB.
  if (p < 65) return 200 + r.Below(6 * 1024);
  if (p < 93) return 6 * 1024 + r.Below(42 * 1024);
  return 48 * 1024 + r.Below(350 * 1024);
}

struct ManyFolder {
  std::string Path;
  // One of the four extensions is drawn per file, so an extension listed twice is picked twice as
  // often.
  const char* const* Extensions;  // four
  int Kind;                       // 0 text, 1 binary, 2 picture
};

std::vector<ManyFolder> ManyFolders() {
  static const char* const kProgram[] = {".EXE", ".DLL", ".BPL", ".OCX"};
  static const char* const kHelp[] = {".HTM", ".HTM", ".CSS", ".TXT"};
  static const char* const kReports[] = {".RPT", ".RPT", ".XML", ".INI"};
  static const char* const kData[] = {".DAT", ".IDX", ".DAT", ".MEM"};
  static const char* const kExports[] = {".CSV", ".TXT", ".XML", ".CSV"};
  static const char* const kImages[] = {".JPG", ".GIF", ".BMP", ".ICO"};
  // With the loops below, there are 5 + 24 + 40 + 144 = 213 folders.
  std::vector<ManyFolder> folders = {{"Programa", kProgram, 1},
                                     {"Programa/Modulos", kProgram, 1},
                                     {"Programa/Idiomas", kReports, 0},
                                     {"Recursos/Imagenes", kImages, 2},
                                     {"Recursos/Iconos", kImages, 2}};
  char path[96];
  for (int t = 1; t <= 24; ++t) {
    std::snprintf(path, sizeof path, "Programa/Ayuda/Tema%02d", t);
    folders.push_back({path, kHelp, 0});
  }
  for (int m = 1; m <= 40; ++m) {
    // Folders are named by m times 7, from M007 to M280.
    std::snprintf(path, sizeof path, "Informes/Modelos/M%03d", m * 7);
    folders.push_back({path, kReports, 0});
  }
  for (int e = 1; e <= 12; ++e)
    for (int y = 2019; y <= 2024; ++y) {
      std::snprintf(path, sizeof path, "Datos/Empresa%04d/Ejercicio%04d", e, y);
      folders.push_back({path, kData, 1});
      std::snprintf(path, sizeof path, "Datos/Empresa%04d/Ejercicio%04d/Exportes", e, y);
      folders.push_back({path, kExports, 0});
    }
  return folders;
}

}  // namespace

ContentSummary WriteManyFiles(const std::string& folder, int files, uint64_t seed) {
  const std::vector<ManyFolder> folders = ManyFolders();
  fs::remove_all(folder);
  for (const ManyFolder& f : folders) fs::create_directories(fs::path(folder) / f.Path);
  Random r(seed);
  ContentSummary summary;
  for (int n = 0; n < files; ++n) {
    // Folders are drawn uniformly, so the 144 company-year folders receive about two thirds of the
    // files.
    const ManyFolder& where = folders[r.Below(static_cast<uint32_t>(folders.size()))];
    const size_t size = SmallFileSize(r);
    const std::string data = where.Kind == 0   ? MakeText(r, size)
                             : where.Kind == 1 ? MakeBinary(r, size)
                                               : MakePicture(r, size);
    char name[32];
    // F plus the five-digit file number keeps names unique across folders.
    std::snprintf(name, sizeof name, "F%05d%s", n, where.Extensions[r.Below(4)]);
    const fs::path path = fs::path(folder) / where.Path / name;
    WriteDatedFile(path, data, r, summary);
  }
  return summary;
}

}  // namespace bench
