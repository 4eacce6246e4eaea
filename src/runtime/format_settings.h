// The locale conventions that date-time formatting uses.
#pragma once

#include <array>
#include <string>

namespace runtime {

struct FormatSettings {
  std::array<std::string, 12> short_month_names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // One character, or empty for no separator at all.
  std::string date_separator = "/";
  std::string time_separator = ":";
};

// The user's settings, read by LoadLocaleFormatSettings() before the run starts.
const FormatSettings& LocaleFormatSettings();

// Reads the user's settings once; later calls keep what was read first.
void LoadLocaleFormatSettings();

// Asks the system for the user's settings now, with the defaults above
// wherever it gives none. Never changes the process's own locale.
FormatSettings ReadUserFormatSettings();

}  // namespace runtime
