/*
 * Builds the texts the syslog utilities send and show, from values passed in. The clock, locale
 * and name query are arguments here, so the output depends on nothing else.
 */
#include "syslogutil/syslog_format.h"

#include <algorithm>

#include "runtime/format_datetime.h"

namespace {

constexpr std::string_view kHeaderTimePattern = "MMM DD YYYY HH:MM:SS";
constexpr std::string_view kDateTimePattern = "dd/mm/yy hh:mm:ss.zzz";
constexpr std::string_view kTimePattern = "hh:mm:ss.zzz";
constexpr std::uint32_t kNameBufferLength = 254;

}  // namespace

std::string BuildSyslogPayload(long long pri, runtime::TDateTime now, const runtime::FormatSettings& settings,
                               std::string_view message) {
  const std::string header = runtime::FormatDateTime(kHeaderTimePattern, now, settings);
  const std::string pri_text = std::to_string(pri);
  std::string payload;
  // The extra 4 covers "<", ">" and ": ". For example, pri 11 with message "hello" gives "<11>" +
  // header + ": hello".
  payload.reserve(pri_text.size() + header.size() + message.size() + 4);
  payload.append("<").append(pri_text).append(">").append(header).append(": ").append(message);
  return payload;
}

std::string FormatTimeStamp(runtime::TDateTime value, const runtime::FormatSettings& settings) {
  // A value of 1 or more carries a day part and gets the date pattern; anything below 1 is a time
  // of day only, so 0.5 prints as noon.
  return runtime::FormatDateTime(value >= 1 ? kDateTimePattern : kTimePattern, value, settings);
}

std::string ComputerNameFrom(bool (*query)(char* buffer, std::uint32_t* size)) {
  std::string name(kNameBufferLength, '\0');
  // One character less than the buffer leaves room for a terminator the query may write.
  std::uint32_t size = kNameBufferLength - 1;
  // A name that cannot be had is left empty rather than sent as the
  // buffer's unused bytes; a reported length never reaches past the buffer.
  if (!query(name.data(), &size)) return {};
  // Shrinking to the reported length drops the unused NULs, so "HOST" with size 4 comes back as a
  // four-character string.
  name.resize(std::min(size, kNameBufferLength));
  return name;
}
