#include "runtime/format_datetime.h"

#include <cctype>
#include <cstddef>
#include <string>

namespace runtime {

namespace {

constexpr std::size_t kMaxFormattedLength = 256;

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void AppendNumber(std::string& out, long value, std::size_t min_digits) {
  std::string digits = std::to_string(value);
  if (digits.size() < min_digits) out.append(min_digits - digits.size(), '0');
  out += digits;
}

}  // namespace

std::string FormatDateTime(std::string_view pattern, TDateTime value, const FormatSettings& settings) {
  const DateTimeParts t = DecodeDateTime(value);
  std::string out;
  char last_letter = '\0';

  for (std::size_t i = 0; i < pattern.size() && out.size() < kMaxFormattedLength;) {
    const char c = pattern[i];
    const char letter = Lower(c);
    std::size_t run = 1;
    while (i + run < pattern.size() && Lower(pattern[i + run]) == letter) ++run;

    switch (letter) {
      case 'd':
        AppendNumber(out, t.day, run == 1 ? 1 : 2);
        break;
      case 'm':
        if (run >= 3) {
          out += settings.short_month_names[static_cast<std::size_t>(t.month - 1)];
        } else {
          AppendNumber(out, last_letter == 'h' ? t.minute : t.month, run);
        }
        break;
      case 'y':
        if (run <= 2) {
          AppendNumber(out, t.year % 100, 2);
        } else {
          AppendNumber(out, t.year, 4);
        }
        break;
      case 'h':
        AppendNumber(out, t.hour, run == 1 ? 1 : 2);
        break;
      case 's':
        AppendNumber(out, t.second, run == 1 ? 1 : 2);
        break;
      case 'z':
        AppendNumber(out, t.millisecond, run == 1 ? 1 : 3);
        break;
      default:
        // Not a field: copied byte by byte, each separator on its own.
        run = 1;
        if (c == '/') {
          out += settings.date_separator;
        } else if (c == ':') {
          out += settings.time_separator;
        } else {
          out += c;
        }
        break;
    }
    if (IsLetter(c)) last_letter = letter;
    i += run;
  }

  if (out.size() > kMaxFormattedLength) out.resize(kMaxFormattedLength);
  return out;
}

}  // namespace runtime
