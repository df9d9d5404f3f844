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

// The checksum's verdict comes first: a bad checksum is reported whatever the work did,
// and the work's own failure only reaches the caller when the checksum holds.
TEST(CheckWorker, ChecksumVerdictBeforeTheWorks) {
  const std::vector<uint8_t> data = NoiseContent(20000, 7);
  const uint32_t good = archive::BlockChecksum(data.data(), data.size());
  struct Case {
    const char* what;
    uint32_t expected;
    bool workFails;
    std::string outcome;
  };
  const Case cases[] = {
      {"checks out, work done", good, false, "checked"},
      {"checks out, work fails", good, true, "work failed"},
      {"bad checksum, work done", good ^ 1, false, "bad checksum"},
      {"bad checksum, work fails", good ^ 0x80000000u, true, "bad checksum"},
  };
  archive::CheckWorker worker;
  for (int round = 0; round < 2; ++round) {  // the same worker, used again
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      int runs = 0;
      std::string outcome;
      try {
        const bool checked = worker.CheckAlongside(data.data(), data.size(), c.expected, [&] {
          ++runs;
          if (c.workFails) throw std::runtime_error("work failed");
        });
        outcome = checked ? "checked" : "bad checksum";
      } catch (const std::runtime_error& e) {
        outcome = e.what();
      }
      EXPECT_EQ(outcome, c.outcome);
      EXPECT_EQ(runs, 1);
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
      EXPECT_TRUE(worker.CheckAlongside(data.data(), size, expected, [&] { ran = true; })) << size << " #" << k;
      EXPECT_FALSE(worker.CheckAlongside(data.data(), size, ~expected, [] {})) << size << " #" << k;
      EXPECT_TRUE(ran);
    }
  }
}

}  // namespace
