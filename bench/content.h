// Deterministic content that looks like what the product line's packages carry: text
// (data exports, reports, help pages, configuration), executable-like binaries (code,
// tables, strings, padding) and data that is already compressed (archives, pictures).
#pragma once
#include <cstdint>
#include <string>

struct TContentSummary {
  int Files = 0;
  int64_t Bytes = 0;
};

// Writes about TotalBytes of files below Folder (made anew); the same Seed gives the same
// files, names and dates.
TContentSummary WriteContent(const std::string& folder, int64_t totalBytes, uint64_t seed);
