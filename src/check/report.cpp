/*
 * Builds the text the tool prints: a block for a run or machine, a line for messages stamped ahead
 * of the clock, and byte counts. Heading and Rows make a run's block, and Place describes one
 * filing of a message. Every name from a sender or a file goes through Printable or ShownName
 * before it is printed.
 */
#include "check/report.h"

#include <cstdio>
#include <string_view>

#include "check/printable.h"

namespace check {

namespace {

std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// A machine's name as the report shows it: one sent without a name
// still takes a line.
std::string ShownName(std::string_view name) {
  return name.empty() ? "(a machine without a name)" : Printable(name);
}

// "/var/log/syslog:12,40 kern.err", and what was sent where the collector
// classified it otherwise.
std::string Place(const Filing& filing, int severity, const std::vector<std::string>& file_names) {
  std::string place = Printable(file_names[filing.file]);
  for (std::size_t i = 0; i < filing.LinesKept(); ++i)
    place += (i == 0 ? ":" : ",") + std::to_string(filing.first_lines[i]);
  if (filing.times > filing.LinesKept()) place += ",...";
  const Classification& shown = filing.classification;
  if (shown.Shown()) {
    place += " " + Printable(shown.shown);
    if (!shown.AsSent(severity)) {
      // The sent severity is written in the same form as what was shown: as "<n>" beside a shown
      // priority, otherwise through ClassificationText with 0.
      const bool as_priority = !shown.shown.empty() && shown.shown[0] == '<';
      place += " (sent as " +
               (as_priority ? "<" + std::to_string(severity) + ">" : ClassificationText(0, severity)) + ")";
    }
  }
  return place;
}

// "pc-alpha at 2026-12-13 04:05:06.500: 8 of 8 arrived", then ending.
std::string Heading(const Run& run, std::string_view ending) {
  std::string heading = ShownName(run.sender);
  heading.reserve(heading.size() + 64);  // made once: a report of many writes one for each
  heading += " at ";
  run.Began().AppendText(heading);
  heading += ": ";
  // This is a single character, so Arrived() must stay from 0 to 8 for it to be a digit.
  heading += static_cast<char>('0' + run.Arrived());
  heading += " of 8 arrived";
  heading += ending;
  return heading;
}

// A row a severity, and the lines of older runs left out.
std::string Rows(const Run& run, const std::vector<std::string>& file_names) {
  std::string report;
  for (int severity = 0; severity < 8; ++severity) {
    const Message* message = run.by_severity[static_cast<std::size_t>(severity)];
    std::string row =
        "  " + std::to_string(severity) + " " + Padded(std::string(SeverityName(severity)), 8) + " ";
    if (message == nullptr) {
      report += row + "missing\n";
      continue;
    }
    const std::vector<Filing> filings = message->Filings();
    std::uint64_t most_in_one_file = 0;
    // Duplicates are counted within one file, not summed across files. Filings with times 1 and 3
    // give "arrived 3 times".
    for (const Filing& filing : filings) most_in_one_file = std::max(most_in_one_file, filing.times);
    const std::string state =
        most_in_one_file > 1 ? "arrived " + std::to_string(most_in_one_file) + " times" : "arrived";
    row += Padded(state, 16) + " ";
    for (std::size_t i = 0; i < filings.size(); ++i) {
      row += (i == 0 ? "" : "; ") + Place(filings[i], severity, file_names);
    }
    report += row + "\n";
  }
  if (run.older_left_out > 0) {
    report += "  and " + std::to_string(run.older_left_out) + " line" + (run.older_left_out == 1 ? "" : "s") +
              " of older runs, not shown: --all shows every run\n";
  }
  return report;
}

}  // namespace

std::string RunReport(const Run& run, const std::vector<std::string>& file_names) {
  return Heading(run, "\n") + Rows(run, file_names);
}

std::string MachineReport(const Machine& machine, const std::vector<std::string>& file_names) {
  if (machine.run == nullptr) {
    return ShownName(machine.name) + ": silent, no run of it was found\n";
  }
  // A complete machine takes its heading alone, so its rows are not made.
  std::string report =
      Heading(*machine.run, machine.status == MachineStatus::kUnexpected ? ", not expected\n" : "\n");
  // Only an incomplete run gets rows; a complete one is shown by its heading alone.
  if (!machine.run->Complete()) report += Rows(*machine.run, file_names);
  return report;
}

std::string AheadReport(const AheadOfClock& ahead) {
  return ShownName(ahead.sender) + ": " + std::to_string(ahead.messages) +
         (ahead.messages == 1 ? " message" : " messages") +
         " stamped more than 26 hours ahead of this machine's clock, the newest " + ahead.newest.Text() +
         ", set apart: a clock that is wrong, or messages forged\n";
}

std::string ByteCount(std::uint64_t bytes) {
  constexpr const char* kUnits[] = {"kB", "MB", "GB", "TB"};
  if (bytes < 1000) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  double value = static_cast<double>(bytes) / 1000;
  std::size_t unit = 0;
  // The 999.95 bound keeps a rounded value from reading "1000.0": 999960 bytes is 999.96 kB, so it
  // moves on to 1.0 MB. The loop stops at TB, so 5e15 bytes gives "5000.0 TB".
  while (value >= 999.95 && unit + 1 < std::size(kUnits)) {
    value /= 1000;
    ++unit;
  }
  char text[32];
  static_cast<void>(std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]));
  return text;
}

}  // namespace check
