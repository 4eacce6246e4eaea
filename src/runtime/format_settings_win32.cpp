#include <windows.h>

#include <string>

#include "runtime/format_settings.h"

namespace runtime {

namespace {

// A separator is asked for in room for one character and its terminator: a
// longer setting does not fit, the call fails and the default holds.
void TakeSeparator(LCID locale, LCTYPE item, std::string& separator) {
  char text[2];
  const int length = GetLocaleInfoA(locale, item, text, sizeof text);
  if (length > 0) separator.assign(text, static_cast<std::size_t>(length - 1));
}

}  // namespace

FormatSettings ReadUserFormatSettings() {
  FormatSettings settings;
  const LCID locale = GetThreadLocale();
  for (int month = 0; month < 12; ++month) {
    char name[256];
    const int length = GetLocaleInfoA(locale, LOCALE_SABBREVMONTHNAME1 + month, name, sizeof name);
    if (length > 1) settings.short_month_names[static_cast<std::size_t>(month)].assign(name, length - 1);
  }
  TakeSeparator(locale, LOCALE_SDATE, settings.date_separator);
  TakeSeparator(locale, LOCALE_STIME, settings.time_separator);
  return settings;
}

}  // namespace runtime
