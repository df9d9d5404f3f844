// Segment file names. An archive split over several files names them after the first:
// segment 1 is drive + folder + base name + extension, segment k >= 2 is drive + folder +
// base name + "." + (k - 1) with at least three digits. The base name is the file name
// without its extension and without a trailing "-" followed by digits, so segment 2 of
// C:\PAQ\DATOS-1.EXE is C:\PAQ\DATOS.001. A slash separates folders as a backslash does,
// so segment 2 of pk.v2/PKG is pk.v2/PKG.001.
#pragma once
#include <string>

namespace archive {

struct SegmentNameParts {
  std::string Drive, Folder, BaseName, Extension;
};

SegmentNameParts SplitSegmentName(const std::string& fileName);
std::string SegmentName(const SegmentNameParts& parts, int k);

}  // namespace archive
