/*
 * Finds the numbered segment files that lie beside a package about to be written and decides which
 * of them belong to the package being replaced. ExistingSegments probes numbers 2, 3 and so on
 * until a name is missing. It marks a segment Replaced when its header carries the current package
 * file's archive id and its own number. RefuseForeignSegments throws unless every segment is
 * Replaced, and RemoveStaleSegments deletes replaced segments numbered beyond the new count.
 */
#include "tools/quorpack/segment_files.h"

#include <optional>

#include "archive/segment_names.h"
#include "os/errors.h"
#include "os/fs.h"
#include "os/system.h"
#include "os/text.h"
#include "tools/quorpack/package_reader.h"

namespace quorpack {

namespace {

constexpr size_t kNamesShown = 5;
constexpr int kLastSegment = 0xFFFF;

// The archive identifier and segment number of a file's own header; none when the file is
// no archive (or cannot be read).
std::optional<std::pair<int32_t, int>> HeaderOf(const std::string& path) {
  try {
    PackageReader reader(path);
    const archive::TArchiveHeader header = reader.ReadFileHeader();
    // Any Exception (a file that is no archive or cannot be read) yields nullopt.
    return std::make_pair(header.ArchiveId, int{header.SegmentNumber});
  } catch (const Exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::vector<SegmentFile> ExistingSegments(const std::string& package) {
  std::optional<std::pair<int32_t, int>> replaced;
  // Without an existing package file, replaced stays empty and every segment found counts as
  // foreign.
  if (os::FileExists(package)) replaced = HeaderOf(package);
  const archive::SegmentNameParts parts = archive::SplitSegmentName(package);
  std::vector<SegmentFile> segments;
  for (int k = 2; k <= kLastSegment; ++k) {
    SegmentFile segment{k, archive::SegmentName(parts, k), false};
    // Probing stops at the first missing number, so segments after a gap are not seen.
    if (!os::EntryExists(segment.Path)) break;
    const auto header = HeaderOf(segment.Path);
    segment.Replaced = replaced && header && header->first == replaced->first && header->second == k;
    segments.push_back(segment);
  }
  return segments;
}

void RefuseForeignSegments(const std::vector<SegmentFile>& segments) {
  std::string names;
  size_t foreign = 0;
  for (const SegmentFile& s : segments) {
    if (s.Replaced) continue;
    // Only the first five names are listed and the rest are counted: 8 foreign files give five
    // names and " y 3 más".
    if (++foreign <= kNamesShown) names += (names.empty() ? "" : ", ") + s.Path;
  }
  if (foreign == 0) return;
  if (foreign > kNamesShown) names += Es(" y ") + std::to_string(foreign - kNamesShown) + Es(" más");
  throw Exception(Es("No se sobrescriben archivos que no son segmentos de este paquete (de otro paquete con el "
                     "mismo nombre sin \"-dígitos\", u otros archivos): ") +
                  names + Es(". --force los reemplaza"));
}

std::vector<std::string> RemoveStaleSegments(const std::vector<SegmentFile>& segments, size_t count) {
  std::vector<std::string> removed;
  for (const SegmentFile& s : segments) {
    // Segments numbered up to Count are kept, since the new package writes them again: with Count
    // 3, replaced segments 4 and up are deleted. A failed deletion raises the system error, and
    // files deleted before it stay deleted.
    if (!s.Replaced || static_cast<size_t>(s.Number) <= count) continue;
    if (!os::DeleteFile(s.Path)) os::RaiseLastOsError(s.Path);
    removed.push_back(s.Path);
  }
  return removed;
}

}  // namespace quorpack
