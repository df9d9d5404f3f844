// The segment files beside a package (RURAR.001, RURAR.002 ... of RURAR-1005.EXE), as a
// build finds them: segments of the archive it replaces (the package of that name), or
// files of another archive that share the name (RURAR-1004.EXE's, since the "-digits" are
// not part of a segment's name) or are no segment at all. A build overwrites no file of
// another archive unless forced, and removes the segments of the replaced archive that
// the new package no longer has.
#pragma once
#include <string>
#include <vector>

namespace quorpack {

struct SegmentFile {
  int Number = 0;  // 2 for RURAR.001
  std::string Path;
  bool Replaced = false;  // a segment of the archive the package's own file holds now
};

// The segment files 2, 3 ... that exist beside Package, up to the first missing one.
std::vector<SegmentFile> ExistingSegments(const std::string& package);
// Throws Exception naming the files of another archive among Segments, with the hint
// that --force overwrites them.
void RefuseForeignSegments(const std::vector<SegmentFile>& segments);
// Deletes the segments of the replaced archive numbered above Count (the new package's
// number of files); returns their paths.
std::vector<std::string> RemoveStaleSegments(const std::vector<SegmentFile>& segments, size_t count);

}  // namespace quorpack
