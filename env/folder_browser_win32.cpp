/*
 * Shows the shell's folder browser and returns the chosen folder as text. BrowseForFolder passes
 * the start folder's wide text as callback data. BrowseCallback uses that text when the browser
 * opens and updates the status text on each selection.
 */
#include "env/folder_browser.h"

#include <shlobj.h>

#include "os/errors.h"
#include "os/text.h"
#include "os/win32/holders.h"
#include "os/win32/path_text.h"

namespace {

constexpr UINT kFlagsNewStyle = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;            // 0x41
constexpr UINT kFlagsClassic = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT | BIF_VALIDATE;  // 0x25

}  // namespace

int CALLBACK BrowseCallback(HWND wnd, UINT Msg, LPARAM param, LPARAM data) {
  if (Msg == BFFM_INITIALIZED) {
    // TRUE marks data as a path text rather than an item list; the text is BrowseForFolder's start
    // string, which lives until the browse returns.
    SendMessageW(wnd, BFFM_SETSELECTIONW, TRUE, data);
  } else if (Msg == BFFM_SELCHANGED) {
    wchar_t path[MAX_PATH] = L"";
    // Items outside the file system have no path, so the status text is then emptied.
    if (!SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(param), path)) path[0] = 0;
    SendMessageW(wnd, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(path));
  }
  return 0;
}

bool BrowseForFolder(HWND owner, std::string& folder, const std::string& title, bool newStyle,
                     const std::string& root) {
  os::win32::ComPtr<IMalloc> malloc;
  if (FAILED(SHGetMalloc(malloc.Receive())) || !malloc) return false;
  // The shell's allocator is the COM task allocator: TaskMemory frees its blocks.
  os::win32::TaskMemory<void*> displayName(malloc->Alloc(MAX_PATH * sizeof(wchar_t)));
  if (!displayName.Get()) return false;

  PIDLIST_ABSOLUTE rootList = nullptr;
  if (!root.empty()) {
    os::win32::ComPtr<IShellFolder> desktop;
    if (SUCCEEDED(SHGetDesktopFolder(desktop.Receive())) && desktop) {
      std::wstring wideRoot = os::win32::Wide(root);
      PIDLIST_RELATIVE parsed = nullptr;
      // A root that does not parse leaves rootList null, which roots the browser at the desktop.
      if (SUCCEEDED(desktop->ParseDisplayName(owner, nullptr, wideRoot.data(), nullptr, &parsed, nullptr)))
        rootList = reinterpret_cast<PIDLIST_ABSOLUTE>(parsed);
    }
  }
  os::win32::TaskMemory<PIDLIST_ABSOLUTE> rootMemory(rootList);

  std::wstring wideTitle = os::win32::Wide(title);
  std::wstring start = os::win32::Wide(folder);
  BROWSEINFOW info{};
  info.hwndOwner = owner;
  info.pidlRoot = rootList;
  info.pszDisplayName = static_cast<wchar_t*>(displayName.Get());
  info.lpszTitle = wideTitle.c_str();
  info.ulFlags = newStyle ? kFlagsNewStyle : kFlagsClassic;
  info.lpfn = &BrowseCallback;
  info.lParam = reinterpret_cast<LPARAM>(start.c_str());
  // The resizable browser needs COM on this thread; the program keeps it for its whole run.
  if (newStyle) CoInitialize(nullptr);

  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  if (!chosen) return false;
  os::win32::TaskMemory<PIDLIST_ABSOLUTE> chosenMemory(chosen);
  wchar_t* path = static_cast<wchar_t*>(displayName.Get());
  // A chosen item with no file-system path counts as no choice and leaves folder unchanged.
  if (!SHGetPathFromIDListW(chosen, path)) return false;
  std::string text;
  if (!os::win32::PathText(path, text))
    throw Exception(os::win32::UnrepresentablePathMessage(Es("La carpeta elegida"), path));
  folder = text;
  return true;
}
