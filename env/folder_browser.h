// The shell's folder browser, for picking the installation folder.
#pragma once
#include <windows.h>

#include <string>

// Shows the browser over Owner with Title, starting at Folder (selected when it exists) and
// rooted at Root (the desktop when empty). NewStyle gives the resizable browser with its
// "new folder" button; without it the browser shows the selected path as status text.
// Returns true and sets Folder when the user chose a folder; false, with Folder unchanged,
// when the browse was cancelled or could not be shown.
bool BrowseForFolder(HWND Owner, std::string& Folder, const std::string& Title, bool NewStyle, const std::string& Root);

// The browser's callback: selects the start folder (Data, a UTF-16 text) when the browser
// opens, and shows each newly selected folder as the status text. Always returns 0.
int CALLBACK BrowseCallback(HWND Wnd, UINT Msg, LPARAM Param, LPARAM Data);
