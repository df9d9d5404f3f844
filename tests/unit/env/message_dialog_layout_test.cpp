/*
 * Checks the window-free layout of message dialogs, where all sizes come from the metrics each
 * test sets. MulDivRound scales measures, and MsgDlgButtonInfo gives each button's name, caption
 * and modal result. DefaultButtonOf and CancelButtonOf pick the Enter and Escape buttons, and
 * LayoutMessageDialog turns character, text and caption sizes into the positions of icon, text and
 * buttons.
 */
#include <gtest/gtest.h>

#include <climits>

#include "env/message_dialog_layout.h"
#include "os/text.h"

TEST(MessageDialogLayout, MulDivRoundsHalvesAwayFromZero) {
  struct Case {
    int a, b, c, expected;
  };
  // Quotients round half away from zero for every sign combination (70/4 = 17.5 gives 18, -17.5
  // gives -18), and a zero divisor or a product past INT_MAX gives -1. The first rows give figures
  // the layout tests below expect for 6-by-13 and 7-by-15 characters.
  const Case cases[] = {
      {8, 6, 4, 12},    {10, 13, 8, 16},  {14, 13, 8, 23},  {10, 7, 4, 18}, {3, 3, 2, 5},        {-10, 7, 4, -18},
      {10, -7, 4, -18}, {10, 7, -4, -18}, {-10, 7, -4, 18}, {5, 1, 0, -1},  {INT_MAX, 2, 1, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(MulDivRound(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(MessageDialogLayout, ButtonTable) {
  struct Row {
    TMsgDlgBtn button;
    const char* name;
    const char* caption;
    int result;
  };
  const Row rows[] = {
      {mbYes, "Yes", "&Sí", 6},
      {mbNo, "No", "&No", 7},
      {mbOK, "OK", "Vale", 1},
      {mbCancel, "Cancel", "Cancelar", 2},
      {mbAbort, "Abort", "&Abortar", 3},
      {mbRetry, "Retry", "&Reintentar", 4},
      {mbIgnore, "Ignore", "&Ignorar", 5},
      {mbAll, "All", "&Todo", 8},
      {mbNoToAll, "NoToAll", "N&o a Todo", 9},
      {mbYesToAll, "YesToAll", "Sí a &Todo", 10},
      {mbHelp, "Help", "A&yuda", 0},
  };
  for (const Row& r : rows) {
    const TMsgDlgButtonInfo& info = MsgDlgButtonInfo(r.button);
    EXPECT_STREQ(info.Name, r.name);
    EXPECT_EQ(info.Caption, Es(r.caption));
    EXPECT_EQ(info.ModalResult, r.result);
  }
}

TEST(MessageDialogLayout, DefaultAndCancelRules) {
  struct Case {
    TMsgDlgButtons set;
    TMsgDlgBtn enter, escape;
  };
  // Enter goes to OK, else Yes, else Retry; Escape goes to Cancel, else No, else OK even when OK
  // is absent, as the last row shows.
  const Case cases[] = {
      {{mbOK, mbCancel}, mbOK, mbCancel},
      {{mbOK}, mbOK, mbOK},
      {{mbYes, mbNo}, mbYes, mbNo},
      {{mbYes, mbNo, mbCancel}, mbYes, mbCancel},
      {{mbAbort, mbRetry, mbIgnore}, mbRetry, mbOK},  // Escape presses nothing: OK is not shown
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DefaultButtonOf(c.set), c.enter);
    EXPECT_EQ(CancelButtonOf(c.set), c.escape);
  }
}

TEST(MessageDialogLayout, IconTextAndTwoButtons) {
  MessageDialogMetrics m;
  m.CharWidth = 6;
  m.CharHeight = 13;
  m.TextWidth = 200;
  m.TextHeight = 13;
  m.HasIcon = true;
  m.Buttons = {mbCancel, mbOK};
  m.WidestButtonCaption = 56;  // narrower than 50 average characters: 75 wins
  MessageDialogLayout l = LayoutMessageDialog(m);
  EXPECT_EQ(l.ClientWidth, 271);  // 200 + 15 + 32 + 2 * 12
  EXPECT_EQ(l.ClientHeight, 97);  // 32 + 23 + 16 + 2 * 13
  EXPECT_EQ(l.Icon, (DlgRect{12, 13, 32, 32}));
  EXPECT_EQ(l.Text, (DlgRect{59, 13, 200, 13}));
  ASSERT_EQ(l.Buttons.size(), 2u);
  EXPECT_EQ(l.Buttons[0].Button, mbOK);  // ascending button order, whatever the set was built from
  // The 156-pixel group of two 75-wide buttons and a 6 gap is centred in 271: (271 - 156) / 2 =
  // 57.5 gives 57, and the second button starts at 57 + 75 + 6 = 138. Its top is 13 + 32 + 16,
  // below the taller icon.
  EXPECT_EQ(l.Buttons[0].Bounds, (DlgRect{57, 61, 75, 23}));
  EXPECT_TRUE(l.Buttons[0].Default);
  EXPECT_FALSE(l.Buttons[0].Cancel);
  EXPECT_EQ(l.Buttons[1].Button, mbCancel);
  EXPECT_EQ(l.Buttons[1].Bounds, (DlgRect{138, 61, 75, 23}));
  EXPECT_FALSE(l.Buttons[1].Default);
  EXPECT_TRUE(l.Buttons[1].Cancel);
}

TEST(MessageDialogLayout, CustomKindHasNoIconAndWideCaptionsWiden) {
  MessageDialogMetrics m;
  m.CharWidth = 7;
  m.CharHeight = 15;
  m.TextWidth = 30;
  m.TextHeight = 15;
  m.Buttons = {mbOK};
  m.WidestButtonCaption = 100;  // wider than 50 average characters (88)
  MessageDialogLayout l = LayoutMessageDialog(m);
  EXPECT_EQ(l.Icon, DlgRect{});
  EXPECT_EQ(l.Text, (DlgRect{14, 15, 30, 15}));  // the text starts at the margin
  EXPECT_EQ(l.ClientWidth, 128);                 // the button group is wider than the text
  EXPECT_EQ(l.ClientHeight, 90);                 // 15 + 26 + 19 + 2 * 15
  ASSERT_EQ(l.Buttons.size(), 1u);
  // The one button is centred in 128 = 100 + 2 * 14, so it starts at the margin; its top is 15 +
  // 15 + 19 = 49.
  EXPECT_EQ(l.Buttons[0].Bounds, (DlgRect{14, 49, 100, 26}));
  EXPECT_TRUE(l.Buttons[0].Default);
  EXPECT_TRUE(l.Buttons[0].Cancel);  // OK alone: Escape presses it too
}

TEST(MessageDialogLayout, DefaultIndexAddsADefaultButtonAndEmptySetHasNone) {
  MessageDialogMetrics m;
  m.CharWidth = 6;
  m.CharHeight = 13;
  m.TextWidth = 10;
  m.TextHeight = 13;
  m.Buttons = {mbYes, mbNo, mbHelp};
  // Index 2 marks the third button as default as well, so two buttons are default at once.
  MessageDialogLayout l = LayoutMessageDialog(m, 2);
  ASSERT_EQ(l.Buttons.size(), 3u);
  EXPECT_TRUE(l.Buttons[0].Default);  // Yes: no OK in the set
  EXPECT_FALSE(l.Buttons[1].Default);
  EXPECT_TRUE(l.Buttons[1].Cancel);  // No: no Cancel in the set
  EXPECT_EQ(l.Buttons[2].Button, mbHelp);
  EXPECT_TRUE(l.Buttons[2].Default);  // created after two others
  EXPECT_EQ(l.Buttons[2].Bounds.Left - l.Buttons[1].Bounds.Left, 75 + 6);
  EXPECT_EQ(l.ClientWidth, 3 * 75 + 2 * 6 + 2 * 12);

  m.Buttons = {};
  l = LayoutMessageDialog(m);
  EXPECT_TRUE(l.Buttons.empty());
  EXPECT_EQ(l.ClientWidth, 10 + 2 * 12);
}
