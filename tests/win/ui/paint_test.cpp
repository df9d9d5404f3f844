#include <windows.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/application.h"
#include "ui/form.h"
#include "ui/panel.h"

namespace {

// A panel whose painting fails, keeping what it was given to paint into.
class FailingPanel : public ui::TPanel {
 public:
  using TPanel::TPanel;
  HDC Memory = nullptr;
  HGDIOBJ Buffer = nullptr;

 protected:
  void PaintBackground(HDC dc, const RECT&) override {
    Memory = dc;
    Buffer = GetCurrentObject(dc, OBJ_BITMAP);
    throw std::runtime_error("pintura fallida");
  }
};

}  // namespace

// Components paint through a memory DC and bitmap of their own; a paint that throws still
// gives both back (and ends the paint), and the error reaches the application's handler.
TEST(Paint, AFailingPaintGivesBackItsMemoryDcAndBitmap) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "windows need a display (scripts/test starts an Xvfb)";
  std::vector<std::string> errors;
  ui::Application().OnException = [&errors](const std::exception& e) { errors.push_back(e.what()); };
  {
    ui::TForm form(L"TPaintForm", "PaintForm", "", {.ClientWidth = 120, .ClientHeight = 80});
    FailingPanel panel(&form, "Panel", {10, 10, 60, 40});
    form.Show();
    InvalidateRect(panel.Handle(), nullptr, TRUE);
    UpdateWindow(panel.Handle());
    ASSERT_NE(panel.Memory, nullptr) << "the panel was not painted";
    // Showing the form may paint the panel too: every paint's error, and nothing else.
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors, std::vector<std::string>(errors.size(), "pintura fallida"));
    EXPECT_EQ(GetObjectType(panel.Memory), 0u) << "the memory DC outlived the paint";
    EXPECT_EQ(GetObjectType(panel.Buffer), 0u) << "the paint's bitmap outlived the paint";
  }
  ui::Application().OnException = nullptr;
}
