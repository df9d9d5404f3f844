/*
 * Checks the calendar conversions of os/datetime in both directions: day values counted from 30
 * December 1899 with the time as a fraction, and the packed 32-bit file date. The packed date has
 * its date word high, its time word low, two-second steps and years 1980 to 2107. The local-to-UTC
 * step between packed dates and 64-bit file times in 100-nanosecond units is checked as well.
 * Invalid input must come back as false, 0.0 or kNoFileDate, never as a wrapped value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "os/datetime.h"

namespace {

os::DateTimeParts Parts(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  os::DateTimeParts p;
  p.Year = y, p.Month = mo, p.Day = d, p.Hour = h, p.Minute = mi, p.Second = s, p.Millisecond = ms;
  return p;
}

bool SameParts(const os::DateTimeParts& a, const os::DateTimeParts& b) {
  return a.Year == b.Year && a.Month == b.Month && a.Day == b.Day && a.Hour == b.Hour && a.Minute == b.Minute &&
         a.Second == b.Second && a.Millisecond == b.Millisecond;
}

}  // namespace

TEST(DateTime, CalendarDaysCountFrom30December1899) {
  struct Case {
    os::DateTimeParts parts;
    double value;
  };
  // 0.75 of a day is 18:00, so 2013-01-21 18:00 is 41295.75. For -1.25 the day is -1 and the 0.25
  // is added as 6 hours, giving 29 December at 06:00, not 18:00.
  const Case cases[] = {
      {Parts(1899, 12, 30), 0.0},        {Parts(1970, 1, 1), 25569.0},    {Parts(2013, 1, 21, 18), 41295.75},
      {Parts(2000, 2, 29, 12), 36585.5}, {Parts(1899, 12, 29, 6), -1.25},  // before the epoch the time is the
                                                                           // fraction's magnitude
  };
  for (const Case& c : cases) {
    double value = 0;
    ASSERT_TRUE(os::EncodeDateTime(c.parts, value)) << c.value;
    EXPECT_DOUBLE_EQ(value, c.value);
    os::DateTimeParts back;
    ASSERT_TRUE(os::DecodeDateTime(c.value, back)) << c.value;
    EXPECT_TRUE(SameParts(back, c.parts)) << c.value;
  }
}

TEST(DateTime, ImpossibleDatesAndValuesAreRefused) {
  double value = 0;
  // 2013 is no leap year, and hour 24 is refused even though it could name the next midnight.
  EXPECT_FALSE(os::EncodeDateTime(Parts(2013, 2, 29), value));
  EXPECT_FALSE(os::EncodeDateTime(Parts(2013, 13, 1), value));
  EXPECT_FALSE(os::EncodeDateTime(Parts(2013, 1, 1, 24), value));
  EXPECT_FALSE(os::EncodeDateTime(Parts(2013, 1, 257), value));  // not day 1 of a byte-sized field
  // Day 257 and month 269 must be refused before they are narrowed into the packed fields, where
  // they would otherwise wrap.
  EXPECT_EQ(os::EncodeFileDate(Parts(2013, 1, 257)), os::kNoFileDate);
  EXPECT_EQ(os::EncodeFileDate(Parts(2013, 269, 1)), os::kNoFileDate);
  os::DateTimeParts p;
  // NaN, infinities and day counts far outside the calendar are refused; 3e6 days after the epoch
  // would fall past the year 10000.
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -1e300, 1e300, 3e6})
    EXPECT_FALSE(os::DecodeDateTime(bad, p)) << bad;
}

TEST(DateTime, MillisecondsRoundIntoTheNextDay) {
  os::DateTimeParts p;
  // The fraction is 0.4 ms short of a whole day. Rounding to the nearest millisecond gives
  // 86400000 ms, which must carry into 22 January at 00:00:00.000 instead of giving hour 24.
  ASSERT_TRUE(os::DecodeDateTime(41295.0 + (86400000.0 - 0.4) / 86400000.0, p));
  EXPECT_TRUE(SameParts(p, Parts(2013, 1, 22)));
}

TEST(DateTime, EarlierComparesWholeMilliseconds) {
  const double ms = 1.0 / 86400000.0;
  const double date = 41284.495069444441;  // 10 January 2013 11:52:54
  struct Case {
    double a, b;
    bool earlier;
    const char* what;
  };
  // Both values are rounded to whole milliseconds before comparing, so a quarter-millisecond
  // difference counts as equal.
  const Case cases[] = {
      {date, date, false, "the same value"},
      {date - ms / 4, date, false, "a rounding difference below half a millisecond"},
      {date, date + ms / 4, false, "the same, the other way round"},
      {date - ms, date, true, "one millisecond earlier"},
      {date, date - ms, false, "one millisecond later"},
      {date - 2 * 1000 * ms, date, true, "two seconds earlier"},
  };
  for (const Case& c : cases) EXPECT_EQ(os::EarlierToTheMillisecond(c.a, c.b), c.earlier) << c.what;
}

TEST(FileDate, PackedLayoutHasTwoSecondResolution) {
  // 2013-01-21 10:30:15: date word 0x4235 (33 years, month 1, day 21), time word 0x53C7
  // (10 h, 30 min, 7 two-second units: the odd second is dropped).
  const int32_t packed = os::EncodeFileDate(Parts(2013, 1, 21, 10, 30, 15));
  EXPECT_EQ(packed, 0x423553C7);
  os::DateTimeParts back;
  ASSERT_TRUE(os::DecodeFileDate(packed, back));
  EXPECT_TRUE(SameParts(back, Parts(2013, 1, 21, 10, 30, 14)));

  // DateTimeToFileDate drops the 999 ms and the odd second just as EncodeFileDate does, so both
  // give the same packed value. A packed value also survives the trip through a day value.
  double dt = 0;
  ASSERT_TRUE(os::EncodeDateTime(Parts(2013, 1, 21, 10, 30, 15, 999), dt));
  EXPECT_EQ(os::DateTimeToFileDate(dt), packed);
  EXPECT_EQ(os::DateTimeToFileDate(os::FileDateToDateTime(packed)), packed);
}

TEST(FileDate, RangeIs1980To2107) {
  double dt = 0;
  ASSERT_TRUE(os::EncodeDateTime(Parts(1979, 12, 31, 23, 59, 59), dt));
  EXPECT_EQ(os::DateTimeToFileDate(dt), os::kNoFileDate);
  ASSERT_TRUE(os::EncodeDateTime(Parts(2108, 1, 1), dt));
  EXPECT_EQ(os::DateTimeToFileDate(dt), os::kNoFileDate);
  EXPECT_EQ(os::DateTimeToFileDate(std::nan("")), os::kNoFileDate);

  // The last packed second is a negative number and still a date.
  ASSERT_TRUE(os::EncodeDateTime(Parts(2107, 12, 31, 23, 59, 58), dt));
  // 2107 is year offset 127 from 1980, which sets the top bit of the date word and so the sign bit
  // of the int32. kNoFileDate must still differ from it.
  const int32_t last = os::DateTimeToFileDate(dt);
  EXPECT_LT(last, 0);
  EXPECT_NE(last, os::kNoFileDate);
  EXPECT_DOUBLE_EQ(os::FileDateToDateTime(last), dt);
}

TEST(FileDate, InvalidPackedValuesGiveZero) {
  const int32_t valid = 0x423553C7;
  // The date word sits in the high 16 bits, so year, month and day shift by 25, 21 and 16. In the
  // time word, seconds are two-second units in bits 0 to 4 and the hour is in bits 11 to 15.
  const int32_t cases[] = {
      static_cast<int32_t>(0x42155000),                           // month 0
      static_cast<int32_t>(0x43B55000),                           // month 13
      static_cast<int32_t>((33 << 25) | (2 << 21) | (30 << 16)),  // 30 February
      (valid & ~0x1F) | 30,                                       // 60 seconds
      (valid & ~0xF800) | (24 << 11),                             // hour 24
      os::kNoFileDate,
  };
  // 0.0, the epoch itself, is what an invalid packed value decodes to.
  for (int32_t packed : cases) EXPECT_EQ(os::FileDateToDateTime(packed), 0.0) << std::hex << packed;
}

TEST(FileDate, LocalPackedTimeRoundTripsThroughUtc) {
  for (const os::DateTimeParts& p :
       {Parts(1980, 1, 1), Parts(2013, 1, 21, 10, 30, 14), Parts(2013, 7, 1, 12), Parts(2107, 12, 31, 23, 59, 58)}) {
    // The packed value is local time, and converting it to UTC and back must give it again. One
    // second more, 10000000 units of 100 ns, still lands in the same two-second step.
    const int32_t packed = os::EncodeFileDate(p);
    int64_t utc = 0;
    ASSERT_TRUE(os::FileDateToFileTimeUtc(packed, utc)) << p.Year;
    EXPECT_EQ(os::FileTimeUtcToFileDate(utc), packed) << p.Year;
    EXPECT_EQ(os::FileTimeUtcToFileDate(utc + 10000000), packed) << "odd second truncated";
  }
  int64_t utc = 0;
  EXPECT_FALSE(os::FileDateToFileTimeUtc(0x43B55000, utc));
  EXPECT_EQ(os::FileTimeUtcToFileDate(0), os::kNoFileDate);  // 1601
}

#ifndef _WIN32
// The time-zone rule of the date itself decides, not today's offset.
TEST(FileDate, DaylightSavingTimeOfTheDateIsUsed) {
  // TZ is saved here and restored at the end, because tzset applies the rule to the whole process.
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  // A POSIX rule: one hour east of UTC in winter and two in summer, from the last Sunday of March
  // to the last Sunday of October.
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  constexpr int64_t k1970 = 116444736000000000;  // 1970-01-01 in file-time units
  struct Case {
    os::DateTimeParts local;
    int64_t unixSeconds;
  };
  const Case cases[] = {
      {Parts(2013, 1, 21, 12), 1358766000},  // 11:00 UTC in winter
      {Parts(2013, 7, 1, 12), 1372672800},   // 10:00 UTC in summer
  };
  for (const Case& c : cases) {
    int64_t utc = 0;
    ASSERT_TRUE(os::FileDateToFileTimeUtc(os::EncodeFileDate(c.local), utc));
    EXPECT_EQ(utc, k1970 + c.unixSeconds * 10000000);
    EXPECT_EQ(os::FileTimeUtcToFileDate(utc), os::EncodeFileDate(c.local));
  }
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}
#endif
