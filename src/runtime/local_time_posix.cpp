#include <time.h>

#include "runtime/local_time.h"

namespace runtime {

TDateTime CurrentLocalTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);

  DateTimeParts parts;
  parts.year = local.tm_year + 1900;
  parts.month = local.tm_mon + 1;
  parts.day = local.tm_mday;
  parts.hour = local.tm_hour;
  parts.minute = local.tm_min;
  // A leap second reads as the last whole second of the minute.
  parts.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  parts.millisecond = static_cast<int>(now.tv_nsec / 1000000);
  return EncodeDateTime(parts);
}

}  // namespace runtime
