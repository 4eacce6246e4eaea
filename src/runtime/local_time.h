// The wall-clock local date and time.
#pragma once

#include "runtime/datetime.h"

namespace runtime {

// One reading of the local wall clock, as the system gives it.
struct ClockReading {
  int year = 1899;
  int month = 12;  // 1 to 12
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;       // 60 during a leap second
  long nanosecond = 0;  // 0 to 999999999
};

// The reading as a date-time value: a leap second reads as the last whole
// second of its minute, and the part of a millisecond is cut, not rounded,
// so that a time never reads later than it is. Raises EConvertError for a
// reading outside the calendar.
TDateTime DateTimeFromClock(const ClockReading& reading);

// Where the current local time comes from.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual ClockReading Read() = 0;
};

// The system's own clock, in its local time zone.
Clock& SystemClock();

// Puts clock in place of the system's for the life of this object, so that
// tests can say what time it is.
class ScopedClock {
 public:
  explicit ScopedClock(Clock& clock);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  Clock* previous_;
};

// The current local date and time to the millisecond.
TDateTime CurrentLocalTime();

}  // namespace runtime
