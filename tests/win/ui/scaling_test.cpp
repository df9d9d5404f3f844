#include <gtest/gtest.h>

#include <cstdlib>

#include "ui/dpi.h"
#include "ui/form.h"
#include "ui/label.h"
#include "ui/panel.h"

// The window is laid out at 96 DPI; at another DPI every position, size and font scales.
TEST(Scaling, PositionsSizesAndFontsFollowTheDpi) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "windows need a display (scripts/test starts an Xvfb)";
  struct DpiFor144 {
    DpiFor144() { ui::SetScreenDpi(144); }
    ~DpiFor144() { ui::SetScreenDpi(96); }
  } dpi;
  {
    ui::TForm form(L"TScalingForm", "ScalingForm", "", {.ClientWidth = 200, .ClientHeight = 100, .Borderless = true});
    ui::TPanel panel(&form, "Panel", {10, 20, 101, 51});
    ui::TLabel label(&panel, "Label", {3, 3, 40, 13}, "Texto");
    RECT r;
    GetWindowRect(form.Handle(), &r);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(r.bottom - r.top, 150);
    GetWindowRect(panel.Handle(), &r);
    MapWindowPoints(nullptr, form.Handle(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 15);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right, 167);  // the right edge, 111 at 96 DPI, rounded: controls that touch still touch
    EXPECT_EQ(r.bottom, 107);
    LOGFONTW font{};
    ASSERT_TRUE(GetObjectW(label.Font().Handle(), sizeof(font), &font));
    EXPECT_EQ(font.lfHeight, -17);  // -11 at 96 DPI
  }
}
