/*
 * Converts between calendar fields, the archive's TDateTime day count and the packed 32-bit file
 * date, with std::chrono doing the civil-calendar day arithmetic. EncodeDateTime and
 * DecodeDateTime are the core pair. EncodeFileDate and DecodeFileDate pack and unpack bit fields.
 * DateTimeToFileDate and FileDateToDateTime chain the two pairs through DateTimeParts. Failures
 * surface as false, kNoFileDate or 0.
 */
#include "os/datetime.h"

#include <chrono>
#include <cmath>

#include "os/fs.h"

namespace os {

namespace {

constexpr int64_t kMsPerDay = 86400000;
// Added to chrono's day count since 1970 to give TDateTime days; 1970-01-02 is chrono day 1, so it
// becomes 25570.
constexpr int64_t kUnixEpochDay = 25569;  // 1970-01-01 as a TDateTime
// 0001-01-01 and 9999-12-31 as TDateTime days: the range a TDateTime may hold.
constexpr double kMinDateTime = -693593.0;
constexpr double kMaxDateTime = 2958466.0;

bool ValidTime(const DateTimeParts& p) {
  return p.Hour >= 0 && p.Hour < 24 && p.Minute >= 0 && p.Minute < 60 && p.Second >= 0 && p.Second < 60 &&
         p.Millisecond >= 0 && p.Millisecond < 1000;
}

// The calendar types keep only a byte of month and day: range first, then the calendar.
bool ValidDate(const DateTimeParts& p) {
  using namespace std::chrono;
  // A negative Day or Month cast to unsigned would become huge, so the plain range test must come
  // first.
  if (p.Year < 1 || p.Year > 9999 || p.Month < 1 || p.Month > 12 || p.Day < 1 || p.Day > 31) return false;
  // ok() rejects the days a month lacks, such as February 30, or February 29 outside a leap year.
  return year_month_day{year{p.Year}, month{static_cast<unsigned>(p.Month)}, day{static_cast<unsigned>(p.Day)}}.ok();
}

// Called only after ValidDate, so it always receives a real date.
std::chrono::sys_days Days(const DateTimeParts& p) {
  using namespace std::chrono;
  return sys_days(
      year_month_day{year{p.Year}, month{static_cast<unsigned>(p.Month)}, day{static_cast<unsigned>(p.Day)}});
}

}  // namespace

bool EncodeDateTime(const DateTimeParts& p, TDateTime& dt) {
  if (!ValidDate(p) || !ValidTime(p)) return false;
  const double days = static_cast<double>(Days(p).time_since_epoch().count() + kUnixEpochDay);
  // The time of day as a fraction of a day; 12:00:00.000 gives 43200 / 86400 = 0.5.
  const double time = ((p.Hour * 60.0 + p.Minute) * 60.0 + p.Second + p.Millisecond / 1000.0) / 86400.0;
  // Before day 0 the time is subtracted, so noon of 1899-12-29 is -1 - 0.5 = -1.5.
  dt = days < 0 ? days - time : days + time;
  return true;
}

bool DecodeDateTime(TDateTime dt, DateTimeParts& p) {
  using namespace std::chrono;
  if (!(dt > kMinDateTime - 1 && dt < kMaxDateTime)) return false;  // NaN fails too
  // Whole days and the time of day rounded to the millisecond; negative values carry the
  // time of day in the magnitude of their fraction.
  int64_t days = static_cast<int64_t>(std::trunc(dt));
  // The fraction's magnitude, rounded to the nearest millisecond.
  int64_t ms = std::llround(std::fabs(dt - static_cast<double>(days)) * kMsPerDay);
  // Rounding can reach a whole day, for example 23:59:59.9996. The carry moves away from zero,
  // because negative days grow in magnitude.
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    days += dt < 0 ? -1 : 1;
  }
  const year_month_day ymd{sys_days{std::chrono::days{days - kUnixEpochDay}}};
  p.Year = static_cast<int>(ymd.year());
  // Checked after the carry, which can push a year past 9999.
  if (p.Year < 1 || p.Year > 9999) return false;
  p.Month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  p.Day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  // 45296789 ms gives 12 h, 34 min, 56 s and 789 ms.
  p.Hour = static_cast<int>(ms / 3600000);
  p.Minute = static_cast<int>(ms / 60000 % 60);
  p.Second = static_cast<int>(ms / 1000 % 60);
  p.Millisecond = static_cast<int>(ms % 1000);
  return true;
}

int32_t EncodeFileDate(const DateTimeParts& p) {
  // Years 1980..2107 are the ones that fit the 7-bit offset 0..127.
  if (p.Year < 1980 || p.Year > 2107 || !ValidDate(p) || !ValidTime(p)) return kNoFileDate;
  // Year offset in bits 9-15, month in bits 5-8, day in bits 0-4; 2024-03-15 gives 44<<9 | 3<<5 |
  // 15 = 22639.
  const uint32_t date = (static_cast<uint32_t>(p.Year - 1980) << 9) | (static_cast<uint32_t>(p.Month) << 5) |
                        static_cast<uint32_t>(p.Day);
  // Hour in bits 11-15, minute in bits 5-10, half-seconds in bits 0-4; second 59 is stored as 29.
  const uint32_t time = (static_cast<uint32_t>(p.Hour) << 11) | (static_cast<uint32_t>(p.Minute) << 5) |
                        static_cast<uint32_t>(p.Second / 2);
  return static_cast<int32_t>(date << 16 | time);
}

bool DecodeFileDate(int32_t fileDate, DateTimeParts& p) {
  const uint32_t packed = static_cast<uint32_t>(fileDate);
  const uint32_t date = packed >> 16, time = packed & 0xFFFF;
  DateTimeParts q;
  q.Year = static_cast<int>(date >> 9) + 1980;
  q.Month = static_cast<int>(date >> 5 & 15);
  q.Day = static_cast<int>(date & 31);
  q.Hour = static_cast<int>(time >> 11);
  q.Minute = static_cast<int>(time >> 5 & 63);
  q.Second = static_cast<int>(time & 31) * 2;
  // Rejects fields the bits can hold but a date cannot, such as month 0 or 13..15, hour 24..31, or
  // second 60 or 62. All bits set, which is kNoFileDate, fails on month 15.
  if (!ValidDate(q) || !ValidTime(q)) return false;
  // The caller's parts are written only on success.
  p = q;
  return true;
}

int32_t DateTimeToFileDate(TDateTime dt) {
  DateTimeParts p;
  return DecodeDateTime(dt, p) ? EncodeFileDate(p) : kNoFileDate;
}

TDateTime FileDateToDateTime(int32_t fileDate) {
  DateTimeParts p;
  TDateTime dt = 0;
  if (!DecodeFileDate(fileDate, p) || !EncodeDateTime(p, dt)) return 0;
  return dt;
}

bool EarlierToTheMillisecond(TDateTime a, TDateTime b) {
  // Values that differ only by floating noise round to the same millisecond and compare as not
  // earlier.
  return std::llround(a * 86400000.0) < std::llround(b * 86400000.0);
}

int32_t FileAge(const std::string& path) {
  // The observer hears of the path before the time is read.
  NotifyLookup(path);
  int64_t utc = 0;
  return GetLastWriteTime(path, utc) ? FileTimeUtcToFileDate(utc) : kNoFileDate;
}

}  // namespace os
