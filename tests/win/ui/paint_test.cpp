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

// A panel whose painting fails after changing the DC's state.
class FailingPanel : public ui::TPanel {
 public:
  using TPanel::TPanel;
  HDC Memory = nullptr;

 protected:
  void PaintBackground(HDC dc, const RECT&) override {
    Memory = dc;
    SetViewportOrgEx(dc, 7, 9, nullptr);
    SetTextColor(dc, RGB(1, 2, 3));
    throw std::runtime_error("pintura fallida");
  }
};

// A panel that keeps what it was given to paint into, and that DC's state.
class RecordingPanel : public ui::TPanel {
 public:
  using TPanel::TPanel;
  HDC Memory = nullptr;
  POINT Origin{-1, -1};
  COLORREF TextColor = CLR_INVALID;

 protected:
  void PaintBackground(HDC dc, const RECT& client) override {
    Memory = dc;
    GetViewportOrgEx(dc, &Origin);
    TextColor = GetTextColor(dc);
    TPanel::PaintBackground(dc, client);
  }
};

}  // namespace

// Components paint through one memory DC and bitmap kept from paint to paint; a paint that
// throws still gives them back, in their first state, for the next paint (and ends the
// paint), and the error reaches the application's handler.
TEST(Paint, AFailingPaintGivesBackTheBufferInItsFirstState) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "windows need a display (scripts/test starts an Xvfb)";
  std::vector<std::string> errors;
  ui::Application().OnException = [&errors](const std::exception& e) { errors.push_back(e.what()); };
  {
    ui::TForm form(L"TPaintForm", "PaintForm", "", {.ClientWidth = 120, .ClientHeight = 80});
    FailingPanel failing(&form, "Failing", {10, 10, 40, 40});
    RecordingPanel recording(&form, "Recording", {60, 10, 40, 40});
    form.Show();
    for (HWND w : {failing.Handle(), recording.Handle()}) {
      InvalidateRect(w, nullptr, TRUE);
      UpdateWindow(w);
    }
    ASSERT_NE(failing.Memory, nullptr) << "the failing panel was not painted";
    ASSERT_NE(recording.Memory, nullptr) << "the recording panel was not painted";
    // Showing the form may paint the panels too: every failing paint's error, and nothing else.
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors, std::vector<std::string>(errors.size(), "pintura fallida"));
    EXPECT_EQ(recording.Memory, failing.Memory) << "the failed paint kept the buffer";
    EXPECT_EQ(recording.Origin.x, 0);
    EXPECT_EQ(recording.Origin.y, 0);
    EXPECT_EQ(recording.TextColor, RGB(0, 0, 0)) << "the failed paint's DC state reached the next paint";
  }
  ui::Application().OnException = nullptr;
}
