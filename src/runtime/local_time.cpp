/*
 * Turns clock readings into date-time values, reading the system clock unless a ScopedClock has
 * put another in its place.
 */
#include "runtime/local_time.h"

namespace runtime {

namespace {

Clock* g_override = nullptr;

}  // namespace

TDateTime DateTimeFromClock(const ClockReading& reading) {
  DateTimeParts parts;
  parts.year = reading.year;
  parts.month = reading.month;
  parts.day = reading.day;
  parts.hour = reading.hour;
  parts.minute = reading.minute;
  parts.second = reading.second > 59 ? 59 : reading.second;
  parts.millisecond = static_cast<int>(reading.nanosecond / 1000000);
  return EncodeDateTime(parts);
}

// Scoped clocks nest, and each one restores the clock in force when it was made, so they must end
// in reverse order.
ScopedClock::ScopedClock(Clock& clock) : previous_(g_override) { g_override = &clock; }

ScopedClock::~ScopedClock() { g_override = previous_; }

TDateTime CurrentLocalTime() {
  return DateTimeFromClock(g_override != nullptr ? g_override->Read() : SystemClock().Read());
}

}  // namespace runtime
