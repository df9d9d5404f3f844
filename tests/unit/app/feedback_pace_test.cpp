// The pace of the install view's per-file feedback: the first file at once, then one per
// interval, across the tick count's wrap.
#include "app/logic/feedback_pace.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct PaceCase {
  const char* Name;
  uint32_t Start;  // the first file's tick; the rest are offsets from it
  uint32_t Offsets[4];
  bool Due[4];
};

const PaceCase kPaces[] = {
    {"one per interval", 1000, {10, 39, 40, 79}, {false, false, true, false}},
    {"a slow file after a fast one", 1000, {1, 500, 501, 540}, {false, true, false, true}},
    {"across the wrap", 0xFFFFFFF0u, {20, 39, 40, 45}, {false, false, true, false}},
    {"the same tick again", 0, {0, 0, 40, 40}, {false, false, true, false}},
};

TEST(FeedbackPace, FirstFileAtOnceThenOnePerInterval) {
  for (const PaceCase& c : kPaces) {
    SCOPED_TRACE(c.Name);
    app::FeedbackPace pace(40);
    EXPECT_TRUE(pace.Due(c.Start));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pace.Due(c.Start + c.Offsets[i]), c.Due[i]) << "file " << i + 1;
  }
}

TEST(FeedbackPace, RestartShowsTheNextExtractionsFirstFileAtOnce) {
  app::FeedbackPace pace(40);
  EXPECT_TRUE(pace.Due(100));
  EXPECT_FALSE(pace.Due(110));
  pace.Restart();
  EXPECT_TRUE(pace.Due(111));
  EXPECT_FALSE(pace.Due(112));
}

}  // namespace
