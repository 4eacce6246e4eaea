#include "testrun/syslog_test_run.h"

#include <string>

#include "collector/destination.h"
#include "runtime/console.h"
#include "syslogutil/syslogutil.h"

namespace {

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
  // Set when the program was built, or stamped since: a dotted quad, or a
  // host name that every send looks up anew.
  const std::string collector_address = collector::CollectorAddress();
  for (int severity = 0; severity < 8; ++severity) {
    // Name first, then the time: each asked for afresh in every pass.
    const std::string name = LocalComputerName();
    const std::string stamp = TimeStampText(0);
    std::string text = "SYSLOG test message ";
    text.reserve(text.size() + name.size() + stamp.size() + 32);
    text.append(name).append(" at ").append(stamp).append(kClosingPieces[severity]);
    SendSyslog(text, collector_address, severity, kFacility);
  }
  runtime::WriteConsoleLine("Done");
}
