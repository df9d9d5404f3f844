// Dates: the archive's date-time (days since 1899-12-30 with the time of day as the
// fraction, local time), the file system's packed date-time of 2-second resolution
// (local time) and UTC file times (100-ns units since 1601-01-01).
#pragma once
#include <cstdint>
#include <string>

namespace os {

using TDateTime = double;

struct DateTimeParts {
  int Year = 0, Month = 0, Day = 0;
  int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

// Calendar fields <-> TDateTime (years 1..9999). Before 1899-12-30 the value is negative
// and the time of day is its fraction's magnitude. False for an impossible date or a
// value out of range (NaN and infinities included).
bool EncodeDateTime(const DateTimeParts& parts, TDateTime& dt);
bool DecodeDateTime(TDateTime dt, DateTimeParts& parts);

// Packed local date and time: date in the high word, time in the low word (FAT layout,
// years 1980..2107, seconds halved). kNoFileDate when there is no packed form. A valid
// packed value may be negative (years from 2044), so compare with kNoFileDate only.
constexpr int32_t kNoFileDate = -1;
int32_t EncodeFileDate(const DateTimeParts& parts);  // seconds truncated to even
bool DecodeFileDate(int32_t fileDate, DateTimeParts& parts);

// TDateTime <-> packed: milliseconds are rounded, then odd seconds truncated.
int32_t DateTimeToFileDate(TDateTime dt);
// 0 (1899-12-30, older than any file) when the packed value is not a valid date.
TDateTime FileDateToDateTime(int32_t fileDate);

// A earlier than B once both are taken in whole milliseconds, so that equal dates
// compare equal whatever their floating rounding.
bool EarlierToTheMillisecond(TDateTime a, TDateTime b);

// Local packed time <-> UTC file time, through the system's time-zone rules for that
// date (daylight saving time of the date itself, not of today), so that a time set from
// a packed value reads back as the same packed value.
bool FileDateToFileTimeUtc(int32_t fileDate, int64_t& fileTimeUtc);
int32_t FileTimeUtcToFileDate(int64_t fileTimeUtc);  // kNoFileDate when out of range

// The packed local last-write time of an entry (any kind), kNoFileDate when it cannot
// be read.
int32_t FileAge(const std::string& path);

}  // namespace os
