/*
 * Implements the button set's queries, the fixed button table, rounded multiply-divide and the
 * dialog geometry. LayoutMessageDialog turns the measured average character size into pixels with
 * MulDivRound, using quarters of a character width across and eighths of its height down. It
 * stacks the icon and text above one row of buttons centred in the client area. It marks the
 * default and cancel buttons with DefaultButtonOf and CancelButtonOf.
 */
#include "env/message_dialog_layout.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>

#include "os/text.h"

int TMsgDlgButtons::Count() const { return std::popcount(bits_); }

// Walks the bit positions upward, so the buttons come out in enum order, which is also the
// left-to-right order the layout creates them in.
std::vector<TMsgDlgBtn> TMsgDlgButtons::Members() const {
  std::vector<TMsgDlgBtn> members;
  for (int b = 0; b < kMsgDlgButtonCount; ++b)
    if (Contains(static_cast<TMsgDlgBtn>(b))) members.push_back(static_cast<TMsgDlgBtn>(b));
  return members;
}

// The table is indexed by the enum value, so its rows must stay in TMsgDlgBtn order; Help maps to
// mrNone and so closes nothing.
const TMsgDlgButtonInfo& MsgDlgButtonInfo(TMsgDlgBtn button) {
  static const std::array<TMsgDlgButtonInfo, kMsgDlgButtonCount> table = {{
      {"Yes", Es("&Sí"), mrYes},
      {"No", Es("&No"), mrNo},
      {"OK", Es("Vale"), mrOk},
      {"Cancel", Es("Cancelar"), mrCancel},
      {"Abort", Es("&Abortar"), mrAbort},
      {"Retry", Es("&Reintentar"), mrRetry},
      {"Ignore", Es("&Ignorar"), mrIgnore},
      {"All", Es("&Todo"), mrAll},
      {"NoToAll", Es("N&o a Todo"), mrNoToAll},
      {"YesToAll", Es("Sí a &Todo"), mrYesToAll},
      {"Help", Es("A&yuda"), mrNone},
  }};
  return table[button];
}

int MulDivRound(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  int64_t product = static_cast<int64_t>(number) * numerator;
  int64_t divisor = denominator;
  // Moving the sign onto the product keeps the divisor positive, so the rounding below needs only
  // one case.
  if (divisor < 0) {
    product = -product;
    divisor = -divisor;
  }
  int64_t half = divisor / 2;
  // Division truncates toward zero, so adding or subtracting half rounds halves away from zero:
  // 7*3/2 gives (21+1)/2 = 11, and -7*3/2 gives (-21-1)/2 = -11.
  int64_t result = product >= 0 ? (product + half) / divisor : (product - half) / divisor;
  if (result > INT_MAX || result < -INT_MAX) return -1;
  return static_cast<int>(result);
}

// Retry is returned even when it is not in the set; then no button matches it, and only
// defaultIndex can mark a default.
TMsgDlgBtn DefaultButtonOf(TMsgDlgButtons buttons) {
  if (buttons.Contains(mbOK)) return mbOK;
  if (buttons.Contains(mbYes)) return mbYes;
  return mbRetry;
}

TMsgDlgBtn CancelButtonOf(TMsgDlgButtons buttons) {
  if (buttons.Contains(mbCancel)) return mbCancel;
  if (buttons.Contains(mbNo)) return mbNo;
  return mbOK;
}

MessageDialogLayout LayoutMessageDialog(const MessageDialogMetrics& m, int defaultIndex) {
  // With CharWidth 7 and CharHeight 16: horzMargin 14, vertMargin 16, horzSpacing 18 (17.5 rounded
  // up), vertSpacing 20, buttonHeight 28, buttonSpacing 7, and buttonWidth at least 88.
  const int horzMargin = MulDivRound(8, m.CharWidth, 4);
  const int vertMargin = MulDivRound(8, m.CharHeight, 8);
  const int horzSpacing = MulDivRound(10, m.CharWidth, 4);
  const int vertSpacing = MulDivRound(10, m.CharHeight, 8);
  const int buttonWidth = std::max(MulDivRound(50, m.CharWidth, 4), m.WidestButtonCaption);
  const int buttonHeight = MulDivRound(14, m.CharHeight, 8);
  const int buttonSpacing = MulDivRound(4, m.CharWidth, 4);

  int iconTextWidth = m.TextWidth;
  int iconTextHeight = m.TextHeight;
  if (m.HasIcon) {
    iconTextWidth += horzSpacing + kMsgDlgIconSize;
    iconTextHeight = std::max(iconTextHeight, kMsgDlgIconSize);
  }
  const int count = m.Buttons.Count();
  // An empty set gives width 0 instead of a negative one.
  const int groupWidth = count ? count * buttonWidth + (count - 1) * buttonSpacing : 0;

  MessageDialogLayout layout;
  layout.ClientWidth = std::max(iconTextWidth, groupWidth) + 2 * horzMargin;
  layout.ClientHeight = iconTextHeight + buttonHeight + vertSpacing + 2 * vertMargin;
  if (m.HasIcon) layout.Icon = {horzMargin, vertMargin, kMsgDlgIconSize, kMsgDlgIconSize};
  layout.Text = {horzMargin + (m.HasIcon ? kMsgDlgIconSize + horzSpacing : 0), vertMargin, m.TextWidth, m.TextHeight};

  const TMsgDlgBtn defaultButton = DefaultButtonOf(m.Buttons);
  const TMsgDlgBtn cancelButton = CancelButtonOf(m.Buttons);
  // When the text is wider than the buttons, the row is centred under it.
  int x = (layout.ClientWidth - groupWidth) / 2;
  const int y = iconTextHeight + vertMargin + vertSpacing;
  int created = 0;
  for (TMsgDlgBtn b : m.Buttons.Members()) {
    // Two buttons can both be default. For example, with {Yes, No, Cancel} and defaultIndex 1, Yes
    // is the default by kind and No by index.
    bool isDefault = b == defaultButton || (defaultIndex > 0 && created == defaultIndex);
    layout.Buttons.push_back({b, {x, y, buttonWidth, buttonHeight}, isDefault, b == cancelButton});
    x += buttonWidth + buttonSpacing;
    ++created;
  }
  return layout;
}
