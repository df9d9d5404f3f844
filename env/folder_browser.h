// The shell's folder browser, for picking the installation folder.
#pragma once
#include <windows.h>

#include <string>

// Shows the browser over owner with title, starting at folder (selected when it exists) and
// rooted at root (the desktop when empty). newStyle gives the resizable browser with its
// "new folder" button; without it the browser shows the selected path as status text.
// Returns true and sets folder when the user chose a folder; false, with folder unchanged,
// when the browse was cancelled or could not be shown.
bool BrowseForFolder(HWND owner, std::string& folder, const std::string& title, bool newStyle, const std::string& root);

// The browser's callback: selects the start folder (data, a UTF-16 text) when the browser
// opens, and shows each newly selected folder as the status text. Always returns 0.
int CALLBACK BrowseCallback(HWND wnd, UINT Msg, LPARAM param, LPARAM data);
