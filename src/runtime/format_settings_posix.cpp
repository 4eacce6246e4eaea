// The user's LC_TIME conventions, read by switching the process's LC_TIME
// to the user's locale and back. A locale object of our own (newlocale)
// would leave the global locale alone, but in a statically linked program
// the C library then gives the C locale's names whatever the files hold.
// Where the C library cannot load the locale, the program reads its files.
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/format_settings.h"
#include "runtime/time_locale_data.h"
#include "runtime/time_locale_files.h"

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
  // From the locale switched to; valid until it is switched back.
  static std::string_view Item(nl_item item) { return nl_langinfo(item); }

 private:
  std::string previous_;
  bool valid_ = false;
};

// The items as the C library reads them, where it can.
std::optional<TimeItems> TimeItemsOfTheCLibrary(const char* name) {
  const TimeLocale locale(name);
  if (!locale.valid()) return std::nullopt;
  TimeItems items;
  for (std::size_t month = 0; month < items.abbreviated_months.size(); ++month) {
    items.abbreviated_months[month] = TimeLocale::Item(static_cast<nl_item>(ABMON_1 + month));
  }
  items.date_format = TimeLocale::Item(D_FMT);
  items.time_format = TimeLocale::Item(T_FMT);
  items.time_format_ampm = TimeLocale::Item(T_FMT_AMPM);
  return items;
}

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

// What a conversion that stands for several fields stands for; empty for
// any other.
std::string_view Composite(char specifier, const TimeItems& items) {
  switch (specifier) {
    case 'D':
      return "%m/%d/%y";
    case 'F':
      return "%Y-%m-%d";
    case 'T':
      return "%H:%M:%S";
    case 'R':
      return "%H:%M";
    case 'r':
      return items.time_format_ampm;
    case 'x':
      return items.date_format;
    case 'X':
      return items.time_format;
    default:
      return {};
  }
}

// The literal text between the first two fields of a format, its
// composite conversions expanded in place. The walk stops as soon as that
// text is known, or is known to be longer than a separator can be; a
// format that costs more than a bounded walk (a crafted one, whose
// composites expand into each other) gives none.
class FieldWalk {
 public:
  explicit FieldWalk(const TimeItems& items) : items_(items) {}

  // The text, or nothing where the format has fewer than two fields, the
  // text is longer than one byte, or the walk ran out.
  std::optional<std::string> Separator(std::string_view format) {
    if (!Walk(format, 0) || fields_ < 2 || between_.size() > 1) return std::nullopt;
    return between_;
  }

 private:
  static constexpr int kDeepest = 4;  // composites inside composites, no deeper
  static constexpr std::size_t kSteps = 1U << 16U;

  // False once the walk has run out; true when it is done or may go on.
  bool Walk(std::string_view format, int depth) {
    for (std::size_t i = 0; i < format.size() && !Done();) {
      if (++steps_ > kSteps) return false;
      if (format[i] != '%') {
        Literal(format[i++]);
        continue;
      }
      const Conversion conversion = ReadConversion(format, i);
      i = conversion.end;
      const std::string_view expansion = Composite(conversion.specifier, items_);
      if (conversion.specifier == '%' || conversion.specifier == 'n' || conversion.specifier == 't') {
        Literal(conversion.specifier == '%' ? '%' : conversion.specifier == 'n' ? '\n' : '\t');
      } else if (!expansion.empty() && depth < kDeepest) {
        if (!Walk(expansion, depth + 1)) return false;
      } else {
        ++fields_;
      }
    }
    return true;
  }

  void Literal(char c) {
    if (fields_ == 1) between_ += c;
  }

  bool Done() const { return fields_ >= 2 || between_.size() > 1; }

  const TimeItems& items_;
  int fields_ = 0;
  std::string between_;
  std::size_t steps_ = 0;
};

// One byte is the separator; none means no separator; anything else cannot
// stand in a one-character setting, so the default holds.
void TakeSeparator(std::string_view format, const TimeItems& items, std::string& separator) {
  if (std::optional<std::string> text = FieldWalk(items).Separator(format)) separator = *text;
}

}  // namespace

FormatSettings ReadUserFormatSettings() {
  FormatSettings settings;
  const char* name = UserTimeLocaleName();
  std::optional<TimeItems> items = TimeItemsOfTheCLibrary(name);
  // A C library linked into the program refuses the data that another
  // version of it wrote; then the program reads that data itself.
  if (!items) items = ReadTimeLocaleFiles(name);
  if (!items) return settings;

  for (std::size_t month = 0; month < settings.short_month_names.size(); ++month) {
    const std::string& abbreviation = items->abbreviated_months[month];
    if (!abbreviation.empty()) settings.short_month_names[month] = abbreviation;
  }
  TakeSeparator(items->date_format, *items, settings.date_separator);
  TakeSeparator(items->time_format, *items, settings.time_separator);
  return settings;
}

}  // namespace runtime
