// The checksum computed beside other work: the verdicts and their order, and one worker
// handed block after block.
#include "archive/check_worker.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "archive/checksum.h"
#include "tests/unit/archive/archive_fixture.h"

namespace {

using archive_test::NoiseContent;

// The checksum's verdict comes first, then the check of the stored bytes: either failure
// is reported whatever the work did, and the work's own failure only reaches the caller
// when both hold.
TEST(CheckWorker, VerdictsBeforeTheWorks) {
  const std::vector<uint8_t> data = NoiseContent(20000, 7);
  const uint32_t good = archive::BlockChecksum(data.data(), data.size());
  const archive::StoredBytesCheck accept = [](const uint8_t*, size_t) { return true; };
  const archive::StoredBytesCheck refuse = [](const uint8_t*, size_t size) { return size == 0; };
  struct Case {
    const char* what;
    uint32_t expected;
    archive::StoredBytesCheck accepts;
    bool workFails;
    std::string outcome;
  };
  const Case cases[] = {
      {"checks out, work done", good, nullptr, false, "sound"},
      {"checks out, accepted, work done", good, accept, false, "sound"},
      {"checks out, work fails", good, accept, true, "work failed"},
      {"checks out, refused, work done", good, refuse, false, "refused"},
      {"checks out, refused, work fails", good, refuse, true, "refused"},
      {"bad checksum, work done", good ^ 1, nullptr, false, "bad checksum"},
      {"bad checksum, refused, work fails", good ^ 0x80000000u, refuse, true, "bad checksum"},
  };
  archive::CheckWorker worker;
  for (int round = 0; round < 2; ++round) {  // the same worker, used again
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      std::string outcome;
      try {
        const archive::BlockVerdict verdict =
            worker.CheckAlongside(data.data(), data.size(), c.expected, c.accepts, [&] {
              if (c.workFails) throw std::runtime_error("work failed");
            });
        outcome = verdict == archive::BlockVerdict::Sound         ? "sound"
                  : verdict == archive::BlockVerdict::BadChecksum ? "bad checksum"
                                                                  : "refused";
      } catch (const std::runtime_error& e) {
        outcome = e.what();
      }
      EXPECT_EQ(outcome, c.outcome);
    }
  }
}

// Block after block of every length, the empty one included, each gets its own checksum.
TEST(CheckWorker, EachBlockItsOwnChecksum) {
  archive::CheckWorker worker;
  std::vector<uint8_t> data = NoiseContent(70000, 3);
  for (size_t size : {size_t{0}, size_t{1}, size_t{4095}, size_t{4096}, size_t{65536}, size_t{70000}}) {
    for (int k = 0; k < 50; ++k) {
      data[k % data.size()] ^= static_cast<uint8_t>(k + 1);  // changed between blocks only
      const uint32_t expected = archive::BlockChecksum(data.data(), size);
      bool ran = false;
      EXPECT_EQ(worker.CheckAlongside(data.data(), size, expected, nullptr, [&] { ran = true; }),
                archive::BlockVerdict::Sound)
          << size << " #" << k;
      EXPECT_EQ(worker.CheckAlongside(data.data(), size, ~expected, nullptr, [] {}), archive::BlockVerdict::BadChecksum)
          << size << " #" << k;
      EXPECT_TRUE(ran);
    }
  }
}

}  // namespace
