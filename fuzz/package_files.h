// A fuzz input that holds the files of one package: the first file (an installer with its
// appended archive, or an archive alone) and, for a package split into segments, the
// further segment files, joined by a separator line. The seed generator joins what the
// writer wrote; the targets split the input and write the files back.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

inline constexpr std::string_view kSegmentSeparator = "\n#QUOR-SEGMENT#\n";

// The key encrypted seeds are written with and the targets answer when asked for one.
inline constexpr const char* kFuzzKey = "clave-de-las-pruebas";

// The package's file names, first file first: PAQUETE.EXE, PAQUETE.001, PAQUETE.002 ...
inline std::string PackageFileName(size_t index) {
  if (index == 0) return "PAQUETE.EXE";
  std::string number = std::to_string(index);
  return "PAQUETE." + std::string(number.size() < 3 ? 3 - number.size() : 0, '0') + number;
}

inline std::vector<std::string> SplitPackageFiles(std::string_view input) {
  std::vector<std::string> files;
  for (;;) {
    const size_t at = input.find(kSegmentSeparator);
    files.emplace_back(input.substr(0, at));
    if (at == std::string_view::npos) return files;
    input.remove_prefix(at + kSegmentSeparator.size());
  }
}

// False when a file holds the separator itself (it would not split back).
inline bool JoinPackageFiles(const std::vector<std::string>& files, std::string& input) {
  input.clear();
  for (size_t i = 0; i < files.size(); ++i) {
    if (files[i].find(kSegmentSeparator) != std::string::npos) return false;
    if (i > 0) input += kSegmentSeparator;
    input += files[i];
  }
  return true;
}

}  // namespace fuzz
