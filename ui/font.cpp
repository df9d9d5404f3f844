#include "ui/font.h"

#include <map>
#include <tuple>

#include "ui/dpi.h"

namespace ui {

namespace {

class FontCache {
 public:
  ~FontCache() {
    for (auto& entry : Fonts) DeleteObject(entry.second);
  }
  HFONT Get(const TFont& font) {
    auto key = std::make_tuple(font.Name, font.Height, font.Bold, ScreenDpi());
    auto it = Fonts.find(key);
    if (it != Fonts.end()) return it->second;
    LOGFONTW lf{};
    lf.lfHeight = Scale(font.Height);
    lf.lfWeight = font.Bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    std::wstring face = Wide(font.Name);
    lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
    HFONT handle = CreateFontIndirectW(&lf);
    if (!handle) handle = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    Fonts.emplace(key, handle);
    return handle;
  }

 private:
  std::map<std::tuple<std::string, int, bool, int>, HFONT> Fonts;
};

}  // namespace

HFONT TFont::Handle() const {
  static FontCache cache;
  return cache.Get(*this);
}

}  // namespace ui
