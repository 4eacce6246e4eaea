#include "testrun/syslog_test_run.h"

#include <string>

#include "runtime/console.h"
#include "syslogutil/syslogutil.h"

namespace {

// Set when the program is built; a plain dotted quad, so no lookup happens.
constexpr const char* kCollectorAddress = SYSLOGTEST_COLLECTOR;
constexpr int kFacility = 0;

// Written out rather than built from the numbers: collectors are checked
// against these exact texts.
constexpr const char* kClosingPieces[] = {
    " severity=0, Facility=0", " severity=1, Facility=0", " severity=2, Facility=0",
    " severity=3, Facility=0", " severity=4, Facility=0", " severity=5, Facility=0",
    " severity=6, Facility=0", " severity=7, Facility=0",
};

}  // namespace

void RunSyslogTest() {
  for (int severity = 0; severity < 8; ++severity) {
    const std::string text =
        "SYSLOG test message " + LocalComputerName() + " at " + TimeStampText(0) + kClosingPieces[severity];
    SendSyslog(text, kCollectorAddress, severity, kFacility);
  }
  runtime::WriteConsoleLine("Done");
}
