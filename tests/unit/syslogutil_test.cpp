// The utility operations with the clock and the socket calls scripted, so
// that every byte they produce is known.
#include "syslogutil/syslogutil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/socket_calls.h"
#include "runtime/local_time.h"
#include "support/scripted_socket_calls.h"
#include "support/stepping_clock.h"

namespace {

// Each case starts a fresh clock at this moment, so every header reads Jun 19 2012 14:03:05.
const runtime::DateTimeParts kJune{2012, 6, 19, 14, 3, 5, 123};

TEST(SendSyslog, SumsSeverityAndEightTimesFacilityWhateverTheirRange) {
  const struct {
    int severity;
    int facility;
    const char* payload;
  } cases[] = {
      {0, 0, "<0>Jun 19 2012 14:03:05: m"},
      {7, 0, "<7>Jun 19 2012 14:03:05: m"},
      {3, 1, "<11>Jun 19 2012 14:03:05: m"},
      {5, 23, "<189>Jun 19 2012 14:03:05: m"},
      {9, 0, "<9>Jun 19 2012 14:03:05: m"},
      {9, 1, "<17>Jun 19 2012 14:03:05: m"},
      {-1, 0, "<-1>Jun 19 2012 14:03:05: m"},
      {2147483647, 2147483647, "<19327352823>Jun 19 2012 14:03:05: m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    SteppingClock clock(kJune);
    runtime::ScopedClock use_clock(clock);
    ScriptedSocketCalls calls;
    net::ScopedSocketCalls use_calls(calls);
    // PRI is severity plus eight times facility with neither checked: 5+8*23 = 189, 9+8 = 17, and
    // 2147483647*9 = 19327352823 is written whole.
    SendSyslog("m", "127.0.0.1", c.severity, c.facility);
    EXPECT_EQ(calls.payloads, std::vector<std::string>{c.payload});
  }
}

// The header's time is read once the socket library has started, however
// long that takes, and not shared with the caller's.
TEST(SendSyslog, ReadsTheHeaderTimeAfterTheSocketLibraryHasStarted) {
  SteppingClock clock(kJune);
  runtime::ScopedClock use_clock(clock);
  ScriptedSocketCalls calls;
  // Starting the socket library moves the clock on 1.5 s, so a header time read afterwards is
  // 14:03:06.623 and shows as 14:03:06.
  calls.on_start = [&clock] { clock.Advance(1500); };
  net::ScopedSocketCalls use_calls(calls);
  SendSyslog("m", "127.0.0.1", 3, 0);
  EXPECT_EQ(calls.payloads, std::vector<std::string>{"<3>Jun 19 2012 14:03:06: m"});
  // One reading in all means the header time comes from a single clock read made after startup.
  EXPECT_EQ(clock.Reads(), 1);
}

TEST(SendSyslog, ReadsNoClockForAnEmptyHost) {
  SteppingClock clock(kJune);
  runtime::ScopedClock use_clock(clock);
  ScriptedSocketCalls calls;
  net::ScopedSocketCalls use_calls(calls);
  SendSyslog("m", "", 3, 0);
  // With an empty host no socket call is made at all.
  EXPECT_TRUE(calls.log.empty());
  EXPECT_EQ(clock.Reads(), 0);
}

// TimeStampText takes 0 as the present and reads the clock for it, while other values give the
// texts FormatTimeStamp gives for them.
TEST(TimeStampText, GivesTheClockForZeroAndTheValueOtherwise) {
  SteppingClock clock(kJune);
  runtime::ScopedClock use_clock(clock);
  const struct {
    double value;
    const char* expected;
  } cases[] = {
      {0, "19/06/12 14:03:05.123"}, {-0.25, "06:00:00.000"},        {0.5, "12:00:00.000"},
      {0.999, "23:58:33.600"},      {1.0, "31/12/99 00:00:00.000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(TimeStampText(c.value), c.expected);
  }
  EXPECT_EQ(clock.Reads(), 1);  // only zero asks the clock
}

}  // namespace
