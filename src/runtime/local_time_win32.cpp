#include <windows.h>

#include "runtime/local_time.h"

namespace runtime {

TDateTime CurrentLocalTime() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  DateTimeParts parts;
  parts.year = now.wYear;
  parts.month = now.wMonth;
  parts.day = now.wDay;
  parts.hour = now.wHour;
  parts.minute = now.wMinute;
  parts.second = now.wSecond;
  parts.millisecond = now.wMilliseconds;
  return EncodeDateTime(parts);
}

}  // namespace runtime
