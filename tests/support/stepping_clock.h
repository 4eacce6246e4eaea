// A clock for tests: it reads a set time, then moves on by a set step, so
// that a test knows every time the code under test reads.
#pragma once

#include "runtime/datetime.h"
#include "runtime/local_time.h"

class SteppingClock final : public runtime::Clock {
 public:
  explicit SteppingClock(const runtime::DateTimeParts& start, int step_milliseconds = 0)
      : now_(runtime::EncodeDateTime(start)), step_(step_milliseconds) {}

  // Moves the clock on, as a slow call would.
  void Advance(int milliseconds) { now_ += milliseconds / 86400000.0; }

  runtime::ClockReading Read() override {
    const runtime::DateTimeParts parts = runtime::DecodeDateTime(now_);
    Advance(step_);
    ++reads_;
    runtime::ClockReading reading;
    reading.year = parts.year;
    reading.month = parts.month;
    reading.day = parts.day;
    reading.hour = parts.hour;
    reading.minute = parts.minute;
    reading.second = parts.second;
    reading.nanosecond = parts.millisecond * 1000000L;
    return reading;
  }

  int Reads() const { return reads_; }

 private:
  runtime::TDateTime now_;
  int step_;
  int reads_ = 0;
};
