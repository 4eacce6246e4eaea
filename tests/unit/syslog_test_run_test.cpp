// The whole run with the clock and the socket calls scripted: every byte of
// every datagram, and what it prints.
#include "testrun/syslog_test_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net/socket_calls.h"
#include "runtime/local_time.h"
#include "runtime/program.h"
#include "support/captured_output.h"
#include "support/scripted_socket_calls.h"
#include "support/stepping_clock.h"
#include "syslogutil/syslogutil.h"

namespace {

// The clock moves one millisecond at each reading, from 23:59:59.997 on the
// last day of 2012, so that the second pass composes its text in the old
// year and builds its header in the new one.
TEST(RunSyslogTest, SendsEightDatagramsInOrderThenSaysDone) {
  SteppingClock clock({2012, 12, 31, 23, 59, 59, 997}, 1);
  runtime::ScopedClock use_clock(clock);
  ScriptedSocketCalls calls;
  net::ScopedSocketCalls use_calls(calls);

  int status = -1;
  const std::string output =
      CapturedOutput({1, 2}, [&] { status = runtime::RunConsoleProgram(RunSyslogTest); });

  const std::string name = LocalComputerName();
  const std::vector<std::string> expected = {
      "<0>Dec 31 2012 23:59:59: SYSLOG test message " + name +
          " at 31/12/12 23:59:59.997 severity=0, Facility=0",
      "<1>Jan 01 2013 00:00:00: SYSLOG test message " + name +
          " at 31/12/12 23:59:59.999 severity=1, Facility=0",
      "<2>Jan 01 2013 00:00:00: SYSLOG test message " + name +
          " at 01/01/13 00:00:00.001 severity=2, Facility=0",
      "<3>Jan 01 2013 00:00:00: SYSLOG test message " + name +
          " at 01/01/13 00:00:00.003 severity=3, Facility=0",
      "<4>Jan 01 2013 00:00:00: SYSLOG test message " + name +
          " at 01/01/13 00:00:00.005 severity=4, Facility=0",
      "<5>Jan 01 2013 00:00:00: SYSLOG test message " + name +
          " at 01/01/13 00:00:00.007 severity=5, Facility=0",
      "<6>Jan 01 2013 00:00:00: SYSLOG test message " + name +
          " at 01/01/13 00:00:00.009 severity=6, Facility=0",
      "<7>Jan 01 2013 00:00:00: SYSLOG test message " + name +
          " at 01/01/13 00:00:00.011 severity=7, Facility=0",
  };
  EXPECT_EQ(calls.payloads, expected);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(output, "Done\r\n");
  // Each pass starts its own endpoint and sends to the collector on 514.
  EXPECT_EQ(std::count_if(
                calls.log.begin(), calls.log.end(),
                [](const std::string& call) { return call.find(" to 127.0.0.1:514") != std::string::npos; }),
            8);
  EXPECT_EQ(std::count(calls.log.begin(), calls.log.end(), "release"), 8);
}

// A failure in the fourth pass: three datagrams stay sent, no fifth is
// tried, and no "Done".
TEST(RunSyslogTest, StopsAtTheFirstFailure) {
  SteppingClock clock({2012, 6, 19, 14, 3, 5, 123});
  runtime::ScopedClock use_clock(clock);
  ScriptedSocketCalls calls;
  calls.send_error = 10065;
  calls.failing_send = 4;
  net::ScopedSocketCalls use_calls(calls);

  int status = -1;
  const std::string output =
      CapturedOutput({1, 2}, [&] { status = runtime::RunConsoleProgram(RunSyslogTest); });

  EXPECT_EQ(status, 1);
  EXPECT_EQ(calls.payloads.size(), 4U);
  EXPECT_EQ(output.rfind("Exception EIdSocketError in module ", 0), 0U) << output;
  EXPECT_NE(output.find(".\r\nSocket Error # 10065\r\nNo route to host.\r\n\r\n"), std::string::npos)
      << output;
}

}  // namespace
