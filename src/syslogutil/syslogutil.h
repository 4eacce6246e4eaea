// The syslog client utilities the test run is built from.
#pragma once

#include <string>

#include "runtime/datetime.h"

// Sends message as one syslog datagram to the collector's UDP port (514
// unless the build or a stamp said otherwise) of host, with
// PRI = severity + facility * 8 and the current local time in the header.
// An empty host sends nothing. Errors of the network layer pass through.
void SendSyslog(const std::string& message, const std::string& host, int severity, int facility);

// The machine's name exactly as the system reports it.
std::string LocalComputerName();

// value as "dd/mm/yy hh:mm:ss.zzz", or as "hh:mm:ss.zzz" when it holds no
// date (below 1); zero stands for the current local time.
std::string TimeStampText(runtime::TDateTime value);
