/*
 * Gives the system clock for Windows, read through GetLocalTime in local time.
 */
#include <windows.h>

#include "runtime/local_time.h"

namespace runtime {

namespace {

class WindowsClock final : public Clock {
 public:
  ClockReading Read() override {
    SYSTEMTIME now;
    GetLocalTime(&now);
    ClockReading reading;
    reading.year = now.wYear;
    reading.month = now.wMonth;
    reading.day = now.wDay;
    reading.hour = now.wHour;
    reading.minute = now.wMinute;
    reading.second = now.wSecond;
    // SYSTEMTIME holds only whole milliseconds, so for example 250 ms becomes 250000000
    // nanoseconds.
    reading.nanosecond = static_cast<long>(now.wMilliseconds) * 1000000;
    return reading;
  }
};

}  // namespace

// Created on the first call, then the same object every time.
Clock& SystemClock() {
  static WindowsClock clock;
  return clock;
}

}  // namespace runtime
