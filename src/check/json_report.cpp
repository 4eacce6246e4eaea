// The report as JSON lines, written with the JSON library that reads a
// store's records.
#include <nlohmann/json.hpp>

#include "check/report.h"

namespace check {

std::string MachineJson(const Machine& machine, const std::vector<std::string>& file_names) {
  using Json = nlohmann::ordered_json;
  Json record = {{"name", std::string(machine.name)}, {"status", StatusName(machine.status)}};
  record["began"] = machine.run != nullptr ? Json(machine.run->Began().Text()) : Json(nullptr);
  Json severities = Json::array();
  for (int severity = 0; severity < 8; ++severity) {
    const Message* message =
        machine.run != nullptr ? machine.run->by_severity[static_cast<std::size_t>(severity)] : nullptr;
    Json filings = Json::array();
    if (message != nullptr) {
      for (const Filing& filing : message->Filings()) {
        Json lines = Json::array();
        for (std::size_t i = 0; i < filing.LinesKept(); ++i) lines.push_back(filing.first_lines[i]);
        const Classification& shown = filing.classification;
        filings.push_back({{"file", file_names[filing.file]},
                           {"lines", lines},
                           {"times", filing.times},
                           {"classification", shown.Shown() ? Json(shown.shown) : Json(nullptr)},
                           {"as_sent", shown.Shown() ? Json(shown.AsSent(severity)) : Json(nullptr)}});
      }
    }
    severities.push_back({{"severity", severity},
                          {"name", SeverityName(severity)},
                          {"arrived", message != nullptr},
                          {"filings", filings}});
  }
  record["severities"] = severities;
  // Every byte beyond ASCII escaped, and bytes that are not UTF-8 replaced:
  // names and paths come from whoever sends and writes files.
  return record.dump(-1, ' ', true, Json::error_handler_t::replace);
}

}  // namespace check
