// Dates: the archive's date-time (days since 1899-12-30, local time), the file system's
// packed date-time of 2-second resolution (local time) and UTC file times.
#pragma once
#include <cstdint>
#include <string>

namespace os {

using TDateTime = double;

// Packed local date and time: date in the high word, time in the low word (FAT layout).
// -1 when the value has no packed form.
int32_t DateTimeToFileDate(TDateTime dt);
TDateTime FileDateToDateTime(int32_t fileDate);

// Local packed time <-> UTC file time, through the system's time-zone rules.
bool FileDateToFileTimeUtc(int32_t fileDate, int64_t& fileTimeUtc);
int32_t FileTimeUtcToFileDate(int64_t fileTimeUtc);  // -1 when out of range

// The packed local last-write time of an entry (any kind), -1 when it cannot be read.
int32_t FileAge(const std::string& path);

}  // namespace os
