// Local packed times <-> UTC with the time-zone rule of the date itself (not the
// current offset that FileTimeToLocalFileTime would apply).
#include <windows.h>

#include "os/datetime.h"

namespace os {

// Splits the packed local date into parts and converts it with the current zone's rule for that
// date. Returns false if the value does not decode or either system conversion fails, leaving
// fileTimeUtc unchanged.
bool FileDateToFileTimeUtc(int32_t fileDate, int64_t& fileTimeUtc) {
  DateTimeParts p;
  if (!DecodeFileDate(fileDate, p)) return false;
  SYSTEMTIME local{};
  local.wYear = static_cast<WORD>(p.Year);
  local.wMonth = static_cast<WORD>(p.Month);
  local.wDay = static_cast<WORD>(p.Day);
  local.wHour = static_cast<WORD>(p.Hour);
  local.wMinute = static_cast<WORD>(p.Minute);
  local.wSecond = static_cast<WORD>(p.Second);
  SYSTEMTIME utc{};
  FILETIME ft{};
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) || !SystemTimeToFileTime(&utc, &ft)) return false;
  // Joins FILETIME's two 32-bit halves into one count of 100-nanosecond ticks;
  // FileTimeUtcToFileDate splits it the same way.
  fileTimeUtc = static_cast<int64_t>(static_cast<uint64_t>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime);
  return true;
}

int32_t FileTimeUtcToFileDate(int64_t fileTimeUtc) {
  // A negative count has no FILETIME form, so it yields kNoFileDate, as a failed conversion does.
  if (fileTimeUtc < 0) return kNoFileDate;
  FILETIME ft{};
  ft.dwLowDateTime = static_cast<DWORD>(fileTimeUtc);
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(fileTimeUtc) >> 32);
  SYSTEMTIME utc{}, local{};
  if (!FileTimeToSystemTime(&ft, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) return kNoFileDate;
  DateTimeParts p;
  p.Year = local.wYear;
  p.Month = local.wMonth;
  p.Day = local.wDay;
  p.Hour = local.wHour;
  p.Minute = local.wMinute;
  p.Second = local.wSecond;
  return EncodeFileDate(p);
}

}  // namespace os
