// The extraction's journals (archive/commit_journal.h) on any text: a journal that reads
// is exactly the lines its records write again (the end line when it has one), up to the
// last line break; a cut line after it is left out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/commit_journal.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<archive::JournalRecord> records;
  bool complete = false;
  if (!archive::ParseJournal(text, records, complete)) return 0;
  std::string again;
  for (const archive::JournalRecord& r : records) {
    FUZZ_CHECK(r.What != archive::JournalRecord::Kind::Step || archive::IsOwnTemporaryName(r.TempName));
    again += archive::JournalLine(r);
  }
  if (complete) again += archive::JournalEndLine();
  const size_t lastBreak = text.rfind('\n');
  FUZZ_CHECK(again == text.substr(0, lastBreak == std::string::npos ? 0 : lastBreak + 1));
  FUZZ_CHECK(!complete || lastBreak + 1 == text.size());
  return 0;
}
