// Shortening a path so that it fits a label: folders are replaced by "..." from the
// left, the drive goes last, the file name is never cut.
#pragma once
#include <functional>
#include <string>

namespace env {

// The width of a text in pixels in the label's font (a GDI measure on Windows, any
// measure in tests).
using TextWidth = std::function<int(const std::string&)>;

// Path cut to MaxWidth, one step at a time while it is wider:
//   C:\QUOR\RURAR\Programa\RURAR.EXE    C:\...\RURAR\Programa\RURAR.EXE
//   C:\...\Programa\RURAR.EXE          C:\...\RURAR.EXE
//   ...\RURAR.EXE                      RURAR.EXE
// A path that fits comes back unchanged.
std::string ShortenPath(const std::string& path, const TextWidth& measure, int maxWidth);

// One shortening step on a folder text: its first folder becomes "...\" (after a "...\"
// of an earlier step, the next one goes), a leading backslash stays; "\" and "...\"
// become empty.
void CutFirstFolder(std::string& folder);

}  // namespace env
