#include "runtime/report.h"

#include <cstdio>

namespace runtime {

std::string UncaughtErrorReport(std::string_view kind, std::string_view module, std::uint32_t offset,
                                std::string_view message) {
  char location[9];
  std::snprintf(location, sizeof location, "%08X", static_cast<unsigned>(offset));

  std::string report = "Exception ";
  report.append(kind).append(" in module ").append(module);
  report.append(" at ").append(location).append(".\r\n");
  report.append(message);
  if (!message.empty() && message.back() != '.') report += '.';
  report += "\r\n\r\n";
  return report;
}

}  // namespace runtime
