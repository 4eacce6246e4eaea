// The texts the syslog utilities build, from values given to them, so that
// they can be checked without a clock, a locale or a network.
#pragma once

#include <string>
#include <string_view>

#include "runtime/datetime.h"
#include "runtime/format_settings.h"

// "<PRI>MMM DD YYYY HH:MM:SS: message".
std::string BuildSyslogPayload(long long pri, runtime::TDateTime now,
                               const runtime::FormatSettings& settings, std::string_view message);

// What TimeStampText gives for a value other than zero.
std::string FormatTimeStamp(runtime::TDateTime value, const runtime::FormatSettings& settings);
