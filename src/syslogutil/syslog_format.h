// The texts the syslog utilities build, from values given to them, so that
// they can be checked without a clock, a locale or a network.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/datetime.h"
#include "runtime/format_settings.h"

// "<PRI>MMM DD YYYY HH:MM:SS: message".
std::string BuildSyslogPayload(long long pri, runtime::TDateTime now, const runtime::FormatSettings& settings,
                               std::string_view message);

// What TimeStampText gives for a value other than zero.
std::string FormatTimeStamp(runtime::TDateTime value, const runtime::FormatSettings& settings);

// The name that query reports into a buffer of 254 characters with room
// for 253, cut to the length it reports back; empty when it fails.
std::string ComputerNameFrom(bool (*query)(char* buffer, std::uint32_t* size));
