/*
 * Builds Win32 dialog templates in memory, word by word, and runs them modally through one shared
 * dialog procedure. DialogTemplate writes the header, then each control as a class ordinal, text
 * and id, and counts the controls as they are added. Run passes a DialogState pointer that
 * DialogProcedure stores in DWLP_USER at WM_INITDIALOG and reads back on a button click. For the
 * prompts the edit's text is copied back only on OK. For the questions the pressed button's id is
 * mapped to an archive::DialogAnswer.
 */
#include "app/engine_dialogs_win32.h"

#include <windows.h>

#include <vector>

#include "os/errors.h"
#include "os/system.h"
#include "os/win32/wide.h"

// windows.h names a function ReplaceFile; here it is the text of the overwrite dialog.
#undef ReplaceFile

namespace {

using os::win32::Narrow;
using os::win32::Wide;

// These are the predefined class ordinals a dialog template names with 0xFFFF followed by the
// ordinal: button, edit and static.
constexpr WORD kButtonClass = 0x0080, kEditClass = 0x0081, kStaticClass = 0x0082;
// This id is kept apart from IDOK, IDCANCEL, IDYES and IDNO, which DialogProcedure also accepts.
constexpr int kYesToAllId = 100;
constexpr int kEditId = 101;
// The edit takes at most this many characters, through EM_LIMITTEXT.
constexpr int kMaxInputLength = 512;

// SS_NOPREFIX shows an '&' in a file name literally instead of underlining the next letter.
constexpr DWORD kLabelStyle = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
// BS_DEFPUSHBUTTON makes Enter press this button.
constexpr DWORD kDefaultButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;

// A control's place in dialog units, as {left, top, width, height}.
struct TemplateBox {
  // The fields are in dialog units, which scale with the dialog font, not in pixels.
  short Left, Top, Width, Height;
};

// A dialog template built in memory, in dialog units of the dialog font: the dialog
// manager then creates every control as a child window and handles Tab, Enter and Escape.
class DialogTemplate {
 public:
  // Writes the template header in its fixed order: style, extended style, control count, x, y, cx,
  // cy, menu, class, title, then, because of DS_SETFONT, the point size and face name.
  DialogTemplate(const std::string& title, short width, short height) {
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK;
    PutDword(style);
    PutDword(0);          // extended style
    // This word sits at index kCountAt and Add increments it once for each control.
    words_.push_back(0);  // number of controls, counted by Add
    // The position is left at 0,0 because CenterOnDesktop moves the dialog once it exists.
    PutShorts({0, 0, width, height});
    words_.push_back(0);  // no menu
    words_.push_back(0);  // the dialog class
    PutText(Wide(title));
    words_.push_back(8);  // the font's point size
    PutText(L"MS Shell Dlg");
  }

  // Appends one control: DWORD alignment, style, extended style, box, a 16-bit id, then the class
  // as 0xFFFF plus ordinal, the text and a zero creation-data size. The default id of -1 becomes
  // 0xFFFF, which labels use.
  void Add(WORD cls, const std::string& text, DWORD style, const TemplateBox& box, int id = -1) {
    // Alignment is counted in words from the start of the vector, so an odd count gets one padding
    // word.
    if (words_.size() % 2) words_.push_back(0);  // every control starts on a DWORD
    PutDword(style);
    PutDword(0);
    PutShorts({box.Left, box.Top, box.Width, box.Height});
    words_.push_back(static_cast<WORD>(id));
    words_.push_back(0xFFFF);
    words_.push_back(cls);
    PutText(Wide(text));
    words_.push_back(0);  // no creation data
    // The control count is only correct if every control goes through Add.
    ++words_[kCountAt];
  }

  // Runs the dialog modally, owned by the active window; the result of EndDialog.
  INT_PTR Run(DLGPROC procedure, void* state) const {
    // The state pointer arrives as the lParam of WM_INITDIALOG. GetActiveWindow may give no
    // window, and the dialog is then unowned.
    INT_PTR result =
        DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(words_.data()),
                                GetActiveWindow(), procedure, reinterpret_cast<LPARAM>(state));
    // -1 is the failure value of DialogBoxIndirectParamW. It is handed to os::RaiseLastOsError
    // instead of being returned as an answer.
    if (result == -1) os::RaiseLastOsError();
    return result;
  }

 private:
  // The count is word 4: style and extended style take two words each.
  static constexpr size_t kCountAt = 4;  // after the two DWORDs of styles
  void PutDword(DWORD value) {
    words_.push_back(LOWORD(value));
    words_.push_back(HIWORD(value));
  }
  void PutShorts(std::initializer_list<short> values) {
    for (short v : values) words_.push_back(static_cast<WORD>(v));
  }
  // The text is written as a zero-terminated UTF-16 string, as the template format requires for
  // titles and control texts.
  void PutText(const std::wstring& text) {
    words_.insert(words_.end(), text.begin(), text.end());
    words_.push_back(0);
  }
  // The template must stay alive and unchanged while Run is executing, because the dialog manager
  // reads it in place.
  std::vector<WORD> words_;
};

// What a dialog's procedure works on: the edit's text in and out, for the prompts.
struct DialogState {
  // When this is true, WM_INITDIALOG fills and focuses the edit and OK copies its text back into
  // Value.
  bool HasEdit = false;
  std::wstring Value;
};

// Centres on the primary screen and keeps the size. For example, a 400 x 200 window on a 1920 x
// 1080 screen goes to 760, 440.
void CenterOnDesktop(HWND dialog) {
  RECT r;
  GetWindowRect(dialog, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::wstring WindowText(HWND window) {
  // One extra character makes room for the terminator. The string is then cut to the count
  // actually copied, since the reported length can be larger.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Returns TRUE for messages it handles and FALSE to let the dialog manager do the default work.
INT_PTR CALLBACK DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    switch (message) {
      case WM_INITDIALOG: {
        // The pointer is kept in the window so that WM_COMMAND can find it. The state lives on the
        // caller's stack for the whole modal Run.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        auto* state = reinterpret_cast<DialogState*>(lParam);
        CenterOnDesktop(dialog);
        SetForegroundWindow(dialog);
        // Returning TRUE lets the dialog manager focus the first tab-stop control.
        if (!state->HasEdit) return TRUE;
        HWND edit = GetDlgItem(dialog, kEditId);
        SendMessageW(edit, EM_LIMITTEXT, kMaxInputLength, 0);
        SetWindowTextW(edit, state->Value.c_str());
        // The whole initial value is selected, so typing replaces it.
        SendMessageW(edit, EM_SETSEL, 0, -1);
        SetFocus(edit);
        // FALSE at WM_INITDIALOG stops the dialog manager from moving focus away from the edit.
        return FALSE;  // the focus is set
      }
      case WM_COMMAND: {
        const int id = LOWORD(wParam);
        // Enter, Escape and the close box arrive as WM_COMMAND with notification code 0, which
        // equals BN_CLICKED, so they pass this test. Edit notifications such as EN_CHANGE do not.
        if (HIWORD(wParam) != BN_CLICKED) return FALSE;
        if (id != IDOK && id != IDCANCEL && id != IDYES && id != IDNO && id != kYesToAllId) return FALSE;
        auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
        // The text is read before EndDialog, while the edit still exists.
        if (id == IDOK && state->HasEdit) state->Value = WindowText(GetDlgItem(dialog, kEditId));
        EndDialog(dialog, id);
        return TRUE;
      }
    }
  } catch (...) {
    // Nothing may cross the dialog manager: the dialog closes as cancelled.
    EndDialog(dialog, IDCANCEL);
  }
  return FALSE;
}

// value is both input and output. It changes only when OK is pressed; Cancel, Escape or the close
// box return false and leave it as it was.
bool RunPrompt(const archive::EngineDialogTexts& texts, const std::string& caption, const std::string& prompt,
               std::string& value, bool masked) {
  DialogTemplate dialog(caption, 190, 60);
  dialog.Add(kStaticClass, prompt, kLabelStyle, {7, 7, 176, 9});
  const DWORD editStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
  // ES_PASSWORD hides the typed characters, which is what InputPassword uses.
  dialog.Add(kEditClass, "", editStyle | (masked ? ES_PASSWORD : 0), {7, 19, 176, 12}, kEditId);
  dialog.Add(kButtonClass, texts.Ok, kDefaultButtonStyle, {79, 39, 50, 14}, IDOK);
  dialog.Add(kButtonClass, texts.Cancel, kButtonStyle, {133, 39, 50, 14}, IDCANCEL);
  DialogState state;
  state.HasEdit = true;
  state.Value = Wide(value);
  if (dialog.Run(&DialogProcedure, &state) != IDOK) return false;
  value = Narrow(state.Value);
  return true;
}

// The name (shortened) and the size and date of a file, as two lines under a label.
void AddFileLines(DialogTemplate& dialog, const archive::DialogFile& file, short top) {
  dialog.Add(kStaticClass, archive::ShortenDialogPath(file.Name), kLabelStyle, {15, top, 228, 9});
  dialog.Add(kStaticClass, archive::DialogSizeAndDate(file.Size, file.Date), kLabelStyle,
             {15, static_cast<short>(top + 10), 228, 9});
}

// Every other id, including IDCANCEL, maps to Cancel.
archive::DialogAnswer AnswerOf(INT_PTR id) {
  switch (id) {
    case IDYES: return archive::DialogAnswer::Yes;
    case kYesToAllId: return archive::DialogAnswer::YesToAll;
    case IDNO: return archive::DialogAnswer::No;
    default: return archive::DialogAnswer::Cancel;
  }
}

}  // namespace

bool Win32EngineDialogs::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  return RunPrompt(Texts, caption, prompt, value, false);
}

bool Win32EngineDialogs::InputPassword(const std::string& caption, const std::string& prompt, std::string& value) {
  return RunPrompt(Texts, caption, prompt, value, true);
}

// There is no edit here, so the state only serves the procedure's lookup. Enter presses the
// default Yes button.
archive::DialogAnswer Win32EngineDialogs::AskOverwrite(const archive::DialogFile& existing,
                                                       const archive::DialogFile& incoming) {
  DialogTemplate dialog(Texts.ConfirmFileOverwrite, 250, 102);
  dialog.Add(kStaticClass, Texts.ReplaceFile, kLabelStyle, {7, 7, 236, 9});
  AddFileLines(dialog, existing, 18);
  dialog.Add(kStaticClass, Texts.WithFile, kLabelStyle, {7, 42, 236, 9});
  AddFileLines(dialog, incoming, 53);
  dialog.Add(kButtonClass, Texts.Yes, kDefaultButtonStyle, {7, 81, 54, 14}, IDYES);
  dialog.Add(kButtonClass, Texts.YesToAll, kButtonStyle, {65, 81, 58, 14}, kYesToAllId);
  dialog.Add(kButtonClass, Texts.No, kButtonStyle, {127, 81, 54, 14}, IDNO);
  dialog.Add(kButtonClass, Texts.Cancel, kButtonStyle, {185, 81, 54, 14}, IDCANCEL);
  DialogState state;
  return AnswerOf(dialog.Run(&DialogProcedure, &state));
}

// This question has no Cancel button, but Escape or the close box still end the dialog with
// IDCANCEL.
archive::DialogAnswer Win32EngineDialogs::AskContinue(const std::string& errorMessage,
                                                      const archive::DialogFile& entry) {
  DialogTemplate dialog(Texts.Confirmation, 250, 124);
  dialog.Add(kStaticClass, Texts.Error + " :", kLabelStyle, {7, 7, 236, 9});
  // SS_EDITCONTROL wraps the message like a multiline edit. 32 units give room for about three
  // 9-unit lines.
  dialog.Add(kStaticClass, errorMessage, kLabelStyle | SS_EDITCONTROL, {15, 18, 228, 32});
  dialog.Add(kStaticClass, Texts.AFile + " :", kLabelStyle, {7, 54, 236, 9});
  AddFileLines(dialog, entry, 65);
  dialog.Add(kStaticClass, Texts.CanContinue, kLabelStyle, {7, 89, 236, 9});
  dialog.Add(kButtonClass, Texts.Yes, kDefaultButtonStyle, {67, 103, 54, 14}, IDYES);
  dialog.Add(kButtonClass, Texts.YesToAll, kButtonStyle, {125, 103, 58, 14}, kYesToAllId);
  dialog.Add(kButtonClass, Texts.No, kButtonStyle, {187, 103, 54, 14}, IDNO);
  DialogState state;
  // Closing the dialog (Escape, the close box) answers No.
  archive::DialogAnswer answer = AnswerOf(dialog.Run(&DialogProcedure, &state));
  return answer == archive::DialogAnswer::Cancel ? archive::DialogAnswer::No : answer;
}

// Shows a message box with no owner; MB_TASKMODAL still disables the thread's top-level windows
// while it is open.
void Win32EngineDialogs::ShowMessageBox(const std::string& text, archive::MessageKind kind) {
  struct KindLook {
    const std::string* Caption;
    UINT Icon;
  };
  // The order must follow the integer values of archive::MessageKind, 0 to 3, since the kind
  // indexes this table directly.
  const KindLook looks[] = {{&Texts.Warning, MB_ICONWARNING},
                            {&Texts.Error, MB_ICONERROR},
                            {&Texts.Confirmation, MB_ICONQUESTION},
                            {&Texts.Information, MB_ICONINFORMATION}};
  const KindLook& look = looks[static_cast<int>(kind)];
  MessageBoxW(nullptr, Wide(text).c_str(), Wide(*look.Caption).c_str(), MB_OK | look.Icon | MB_TASKMODAL);
}
