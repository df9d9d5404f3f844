// Deterministic content that looks like what the product line's packages carry: text
// (data exports, reports, help pages, configuration), executable-like binaries (code,
// tables, strings, padding) and data that is already compressed (archives, pictures).
#pragma once
#include <cstdint>
#include <string>

namespace bench {

struct ContentSummary {
  int Files = 0;
  int64_t Bytes = 0;
};

// Writes about TotalBytes of files below Folder (made anew); the same Seed gives the same
// files, names and dates.
ContentSummary WriteContent(const std::string& folder, int64_t totalBytes, uint64_t seed);

// Writes Files files (a few hundred bytes to a few hundred KB, most of them small) in
// nested folders below Folder (made anew), as an accounting program's folder holds them:
// the program and its modules, help pages by topic, report models, and each company's
// data by year. The same Seed gives the same files, names and dates.
ContentSummary WriteManyFiles(const std::string& folder, int files, uint64_t seed);

}  // namespace bench
