#include "syslogutil/syslogutil.h"

#include <cstdint>

#include "net/udp_client.h"
#include "runtime/computer_name.h"
#include "runtime/format_settings.h"
#include "runtime/local_time.h"
#include "syslogutil/syslog_format.h"

namespace {

constexpr std::uint16_t kSyslogPort = 514;

}  // namespace

void SendSyslog(const std::string& message, const std::string& host, int severity, int facility) {
  if (host.empty()) return;

  net::TIdUDPClient client;
  // Summed wide, so that no pair of ints can overflow.
  const long long pri = severity + static_cast<long long>(facility) * 8;
  client.SetPort(kSyslogPort);
  client.SetHost(host);
  client.Send(BuildSyslogPayload(pri, runtime::CurrentLocalTime(), runtime::LocaleFormatSettings(), message));
}

std::string LocalComputerName() { return ComputerNameFrom(runtime::QueryComputerName); }

std::string TimeStampText(runtime::TDateTime value) {
  if (value == 0) value = runtime::CurrentLocalTime();
  return FormatTimeStamp(value, runtime::LocaleFormatSettings());
}
