/*
 * Turns a TFont description into a Windows font through a cache kept for the program's life, keyed
 * by face, height, weight and the current DPI.
 */
#include "ui/font.h"

#include <map>
#include <tuple>

#include "os/win32/holders.h"
#include "ui/dpi.h"

namespace ui {

namespace {

class FontCache {
 public:
  HFONT Get(const TFont& font) {
    // A DPI change makes new fonts while the old ones stay cached; colour is not part of the key.
    auto key = std::make_tuple(font.Name, font.Height, font.Bold, ScreenDpi());
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second.Get();
    LOGFONTW lf{};
    lf.lfHeight = Scale(font.Height);
    lf.lfWeight = font.Bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    std::wstring face = Wide(font.Name);
    lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
    HFONT handle = CreateFontIndirectW(&lf);
    // On failure the stock GUI font is used and cached under the same key, so creation is not
    // tried again.
    if (!handle) handle = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    fonts_.emplace(key, os::win32::GdiObject<HFONT>(handle));
    return handle;
  }

 private:
  std::map<std::tuple<std::string, int, bool, int>, os::win32::GdiObject<HFONT>> fonts_;
};

}  // namespace

HFONT TFont::Handle() const {
  static FontCache cache;
  return cache.Get(*this);
}

}  // namespace ui
