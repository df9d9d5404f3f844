#include <windows.h>
#include <gtest/gtest.h>

#include <commctrl.h>
#include <objbase.h>

#include <cstdlib>
#include <vector>

#include "app/main_form.h"
#include "archive/writer.h"
#include "os/fs.h"
#include "os/path.h"
#include "os/text.h"
#include "ui/application.h"

namespace {

class MainForm : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "windows need a display (scripts/test starts an Xvfb)";
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    // The folder proposal reads shell links, as in the program (which starts COM first).
    ComStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    // A failure of the window's start-up is this test's failure, not a box waiting for a click.
    ui::Application().OnException = [](const std::exception& e) { ADD_FAILURE() << e.what(); };
    // The window reads the package appended to the installer file it is given.
    Package = os::AddBackslash(os::TempFolder()) + "QUOR-VENTANA-" + std::to_string(GetCurrentProcessId()) + ".EXE";
    archive::ArchiveOptions options;
    options.Stub = {'M', 'Z'};
    archive::ArchiveWriter writer(Package, options);
    writer.AddData({"LEEME.TXT"}, {'h', 'o', 'l', 'a'});
    writer.Finish();
  }
  void TearDown() override {
    if (!Package.empty()) os::DeleteFile(Package);
    if (ComStarted) CoUninitialize();
    ui::Application().OnException = nullptr;
  }

  std::string Package;
  bool ComStarted = false;

  static HWND FrontFrame(const TForm2& form) { return GetWindow(form.PanelFrame.Handle(), GW_CHILD); }

  // The idle view: the program frame in front and enabled, "Instalar" default, "Salir".
  static void ExpectIdle(const TForm2& form) {
    EXPECT_EQ(FrontFrame(form), form.Frames[1]->Handle());
    EXPECT_TRUE(form.Frames[1]->Enabled());
    EXPECT_FALSE(form.Frames[2]->Enabled());
    EXPECT_TRUE(form.bInstalar.Visible());
    EXPECT_TRUE(form.bInstalar.Enabled());
    EXPECT_TRUE(form.bInstalar.Default());
    EXPECT_FALSE(form.bCancelar.Default());
    EXPECT_EQ(form.bCancelar.Caption(), "Salir");
    EXPECT_EQ(form.CurrentFrame, 1);
  }
};

}  // namespace

TEST_F(MainForm, StartsIdleSwitchesToTheInstallViewAndBack) {
  TForm2 form(Package);
  ASSERT_TRUE(form.RunFlag);
  EXPECT_EQ(form.AlphaBlendValue(), 0);
  ExpectIdle(form);

  form.BeginInstallView();
  EXPECT_EQ(FrontFrame(form), form.Frames[2]->Handle());
  EXPECT_TRUE(form.Frames[2]->Enabled());
  EXPECT_FALSE(form.Frames[1]->Enabled());
  EXPECT_FALSE(form.bInstalar.Enabled());
  EXPECT_FALSE(form.bInstalar.Default());
  EXPECT_TRUE(form.bCancelar.Default());
  EXPECT_EQ(form.bCancelar.Caption(), "Cancelar");
  EXPECT_EQ(form.CurrentFrame, 1);  // the frame of the idle view is remembered
  // Frames are never hidden: only their order and enabled state change.
  EXPECT_TRUE(form.Frames[1]->Visible());

  form.Installing = true;
  form.EndInstallView();
  EXPECT_FALSE(form.Installing);
  ExpectIdle(form);
}

TEST_F(MainForm, FadesInBySeven80MillisecondStepsOnlyFromTransparent) {
  TForm2 form(Package);
  form.FormActivate(form);
  ASSERT_TRUE(form.Timer2.Enabled());
  EXPECT_EQ(form.Timer2.Interval(), 80u);
  std::vector<int> seen;
  while (form.Timer2.Enabled() && seen.size() < 20) {
    form.Timer2Timer(form.Timer2);
    seen.push_back(form.AlphaBlendValue());
  }
  EXPECT_EQ(seen, (std::vector<int>{40, 80, 120, 160, 200, 240, 255}));

  form.FormActivate(form);  // activated again once opaque: no second fade
  EXPECT_FALSE(form.Timer2.Enabled());
  EXPECT_EQ(form.AlphaBlendValue(), 255);
}
