#include "syslogutil/syslog_format.h"

#include "runtime/format_datetime.h"

namespace {

constexpr std::string_view kHeaderTimePattern = "MMM DD YYYY HH:MM:SS";
constexpr std::string_view kDateTimePattern = "dd/mm/yy hh:mm:ss.zzz";
constexpr std::string_view kTimePattern = "hh:mm:ss.zzz";

}  // namespace

std::string BuildSyslogPayload(long long pri, runtime::TDateTime now,
                               const runtime::FormatSettings& settings, std::string_view message) {
  std::string payload = "<" + std::to_string(pri) + ">";
  payload += runtime::FormatDateTime(kHeaderTimePattern, now, settings);
  payload += ": ";
  payload += message;
  return payload;
}

std::string FormatTimeStamp(runtime::TDateTime value, const runtime::FormatSettings& settings) {
  return runtime::FormatDateTime(value >= 1 ? kDateTimePattern : kTimePattern, value, settings);
}
