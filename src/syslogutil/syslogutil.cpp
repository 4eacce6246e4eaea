/*
 * Joins the pure formatters to the live clock, locale, computer-name query and a UDP client.
 */
#include "syslogutil/syslogutil.h"

#include <cstdint>

#include "collector/destination.h"
#include "net/udp_client.h"
#include "runtime/computer_name.h"
#include "runtime/format_settings.h"
#include "runtime/local_time.h"
#include "syslogutil/syslog_format.h"

void SendSyslog(const std::string& message, const std::string& host, int severity, int facility) {
  // Returns before any client exists, so an empty host opens no socket and looks nothing up.
  if (host.empty()) return;

  net::TIdUDPClient client;
  // Summed wide, so that no pair of ints can overflow.
  const long long pri = severity + static_cast<long long>(facility) * 8;
  client.SetPort(collector::CollectorPort());
  client.SetHost(host);
  client.Send(BuildSyslogPayload(pri, runtime::CurrentLocalTime(), runtime::LocaleFormatSettings(), message));
}

std::string LocalComputerName() { return ComputerNameFrom(runtime::QueryComputerName); }

std::string TimeStampText(runtime::TDateTime value) {
  // Zero is replaced by the current local time before formatting.
  if (value == 0) value = runtime::CurrentLocalTime();
  return FormatTimeStamp(value, runtime::LocaleFormatSettings());
}
