// Local packed times <-> UTC through the C library's time-zone rules (TZ).
#include <time.h>

#include "os/datetime.h"
#include "os/posix/native.h"

namespace os {

bool FileDateToFileTimeUtc(int32_t fileDate, int64_t& fileTimeUtc) {
  DateTimeParts p;
  if (!DecodeFileDate(fileDate, p)) return false;
  struct tm local {};
  local.tm_year = p.Year - 1900;
  local.tm_mon = p.Month - 1;
  local.tm_mday = p.Day;
  local.tm_hour = p.Hour;
  local.tm_min = p.Minute;
  local.tm_sec = p.Second;
  local.tm_isdst = -1;  // the rule of that date decides
  const time_t t = mktime(&local);
  if (t == static_cast<time_t>(-1)) return false;  // 1969-12-31 is never a packed date
  struct timespec ts {};
  ts.tv_sec = t;
  fileTimeUtc = posix::FileTimeFromTimespec(ts);
  return true;
}

int32_t FileTimeUtcToFileDate(int64_t fileTimeUtc) {
  const struct timespec ts = posix::TimespecFromFileTime(fileTimeUtc);
  struct tm local {};
  if (!localtime_r(&ts.tv_sec, &local)) return kNoFileDate;
  DateTimeParts p;
  p.Year = local.tm_year + 1900;
  p.Month = local.tm_mon + 1;
  p.Day = local.tm_mday;
  p.Hour = local.tm_hour;
  p.Minute = local.tm_min;
  p.Second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second
  return EncodeFileDate(p);
}

}  // namespace os
