// The message dialog's vocabulary (kinds, buttons, modal results) and its layout arithmetic.
// Portable: the Windows dialog measures the font and the text, this file places everything.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
constexpr int kMsgDlgButtonCount = mbHelp + 1;

// Modal results: what a button returns when it closes a dialog (0 closes nothing).
enum : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8,
  mrNoToAll = 9,
  mrYesToAll = 10
};

// A set of buttons, kept in ascending button order.
class TMsgDlgButtons {
 public:
  constexpr TMsgDlgButtons() = default;
  constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
    for (TMsgDlgBtn b : buttons) bits_ |= 1u << b;
  }
  constexpr bool Contains(TMsgDlgBtn b) const { return (bits_ >> b) & 1u; }
  constexpr void Include(TMsgDlgBtn b) { bits_ |= 1u << b; }
  constexpr void Exclude(TMsgDlgBtn b) { bits_ &= ~(1u << b); }
  int Count() const;
  std::vector<TMsgDlgBtn> Members() const;  // ascending

 private:
  uint32_t bits_ = 0;
};

// One row of the button table: component name, caption (code page 1252), modal result.
struct TMsgDlgButtonInfo {
  const char* Name;
  std::string Caption;
  int ModalResult;
};
const TMsgDlgButtonInfo& MsgDlgButtonInfo(TMsgDlgBtn button);

// Integer multiply-then-divide rounded to the nearest integer, halves away from zero;
// -1 for a zero divisor or a result outside int, as the platform's MulDiv.
int MulDivRound(int number, int numerator, int denominator);

// The button Enter presses and the button Escape presses.
TMsgDlgBtn DefaultButtonOf(TMsgDlgButtons buttons);
TMsgDlgBtn CancelButtonOf(TMsgDlgButtons buttons);

struct DlgRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const DlgRect&) const = default;
};

// What the dialog measured: average character size of its font, the word-wrapped text
// rectangle, and the widest cached caption width of the buttons in the set.
struct MessageDialogMetrics {
  int CharWidth = 0;
  int CharHeight = 0;
  int TextWidth = 0;
  int TextHeight = 0;
  bool HasIcon = false;
  TMsgDlgButtons Buttons;
  int WidestButtonCaption = 0;
};

struct MessageDialogButtonPlace {
  TMsgDlgBtn Button;
  DlgRect Bounds;
  bool Default;
  bool Cancel;
};

struct MessageDialogLayout {
  int ClientWidth = 0;
  int ClientHeight = 0;
  DlgRect Icon;  // empty without an icon
  DlgRect Text;
  std::vector<MessageDialogButtonPlace> Buttons;  // creation order, left to right
};

constexpr int kMsgDlgIconSize = 32;

// Places icon, text and buttons. defaultIndex > 0 also makes the button created after
// that many others a default button.
MessageDialogLayout LayoutMessageDialog(const MessageDialogMetrics& m, int defaultIndex = 0);
