// The window keeps its folders and the package file name in texts of 255 characters:
// longer text is cut, not rejected.
#pragma once
#include <cstddef>
#include <string>

namespace app {

constexpr size_t kFixedTextLength = 255;

inline std::string FixedText(std::string text) {
  if (text.size() > kFixedTextLength) text.resize(kFixedTextLength);
  return text;
}

}  // namespace app
