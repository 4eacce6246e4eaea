#include <time.h>

#include "runtime/local_time.h"

namespace runtime {

namespace {

class PosixClock final : public Clock {
 public:
  ClockReading Read() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    // Only a clock beyond the years tm can hold fails here; the zeroed
    // fields then lie outside the calendar and the conversion says so.
    localtime_r(&now.tv_sec, &local);
    ClockReading reading;
    reading.year = local.tm_year + 1900;
    reading.month = local.tm_mon + 1;
    reading.day = local.tm_mday;
    reading.hour = local.tm_hour;
    reading.minute = local.tm_min;
    reading.second = local.tm_sec;
    reading.nanosecond = now.tv_nsec;
    return reading;
  }
};

}  // namespace

Clock& SystemClock() {
  static PosixClock clock;
  return clock;
}

}  // namespace runtime
