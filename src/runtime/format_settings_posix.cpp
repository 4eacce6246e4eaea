// The user's LC_TIME conventions, read by switching the process's LC_TIME
// to the user's locale and back. A locale object of our own (newlocale)
// would leave the global locale alone, but in a statically linked program
// the C library then gives the C locale's names whatever the files hold.
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/format_settings.h"

namespace runtime {

namespace {

// LC_ALL overrides LC_TIME, which overrides LANG, as for any POSIX program.
const char* UserTimeLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

// LC_TIME switched to a locale for as long as this lives; the program runs
// one thread, so nothing else reads the locale meanwhile.
class TimeLocale {
 public:
  explicit TimeLocale(const char* name) : previous_(std::setlocale(LC_TIME, nullptr)) {
    valid_ = std::setlocale(LC_TIME, name) != nullptr;
  }
  // Back to the name setlocale gave for the locale in force, which it
  // takes back.
  ~TimeLocale() { static_cast<void>(std::setlocale(LC_TIME, previous_.c_str())); }
  TimeLocale(const TimeLocale&) = delete;
  TimeLocale& operator=(const TimeLocale&) = delete;

  bool valid() const { return valid_; }
  // From the locale switched to, and nothing where it could not be; valid
  // until it is switched back.
  std::string_view Item(nl_item item) const { return valid_ ? nl_langinfo(item) : ""; }

 private:
  std::string previous_;
  bool valid_ = false;
};

// One conversion of a strftime format: where it ends, and what it stands for.
struct Conversion {
  std::size_t end = 0;
  char specifier = '\0';
};

Conversion ReadConversion(std::string_view format, std::size_t percent) {
  std::size_t i = percent + 1;
  while (i < format.size() && std::string_view("_-0^#").find(format[i]) != std::string_view::npos) ++i;
  while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
  if (i < format.size() && (format[i] == 'E' || format[i] == 'O')) ++i;
  if (i >= format.size()) return {format.size(), '\0'};
  return {i + 1, format[i]};
}

// Replaces the conversions that stand for several fields by those fields.
std::string ExpandComposites(std::string_view format, const TimeLocale& locale, int depth = 0) {
  std::string out;
  for (std::size_t i = 0; i < format.size();) {
    if (format[i] != '%') {
      out += format[i++];
      continue;
    }
    const Conversion conversion = ReadConversion(format, i);
    std::string_view expansion;
    switch (conversion.specifier) {
      case 'D':
        expansion = "%m/%d/%y";
        break;
      case 'F':
        expansion = "%Y-%m-%d";
        break;
      case 'T':
        expansion = "%H:%M:%S";
        break;
      case 'R':
        expansion = "%H:%M";
        break;
      case 'r':
        expansion = locale.Item(T_FMT_AMPM);
        break;
      case 'x':
        expansion = locale.Item(D_FMT);
        break;
      case 'X':
        expansion = locale.Item(T_FMT);
        break;
      default:
        break;
    }
    if (!expansion.empty() && depth < 4) {
      out += ExpandComposites(expansion, locale, depth + 1);
    } else {
      out.append(format.substr(i, conversion.end - i));
    }
    i = conversion.end;
  }
  return out;
}

// The literal text between the first two fields, or nothing when the format
// has fewer than two.
std::optional<std::string> TextBetweenFirstTwoFields(std::string_view format) {
  int fields = 0;
  std::string between;
  for (std::size_t i = 0; i < format.size();) {
    if (format[i] != '%') {
      if (fields == 1) between += format[i];
      ++i;
      continue;
    }
    const Conversion conversion = ReadConversion(format, i);
    i = conversion.end;
    char literal = '\0';
    switch (conversion.specifier) {
      case '%':
        literal = '%';
        break;
      case 'n':
        literal = '\n';
        break;
      case 't':
        literal = '\t';
        break;
      default:
        break;
    }
    if (literal != '\0') {
      if (fields == 1) between += literal;
    } else if (++fields == 2) {
      return between;
    }
  }
  return std::nullopt;
}

// One byte is the separator; none means no separator; anything else cannot
// stand in a one-character setting, so the default holds.
void TakeSeparator(std::string_view format, const TimeLocale& locale, std::string& separator) {
  const std::optional<std::string> text = TextBetweenFirstTwoFields(ExpandComposites(format, locale));
  if (text && text->size() <= 1) separator = *text;
}

}  // namespace

FormatSettings ReadUserFormatSettings() {
  FormatSettings settings;
  const TimeLocale locale(UserTimeLocaleName());
  if (!locale.valid()) return settings;

  for (int month = 0; month < 12; ++month) {
    const std::string_view name = locale.Item(static_cast<nl_item>(ABMON_1 + month));
    if (!name.empty()) settings.short_month_names[static_cast<std::size_t>(month)] = name;
  }
  TakeSeparator(locale.Item(D_FMT), locale, settings.date_separator);
  TakeSeparator(locale.Item(T_FMT), locale, settings.time_separator);
  return settings;
}

}  // namespace runtime
