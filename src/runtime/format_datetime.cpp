#include "runtime/format_datetime.h"

#include <cstddef>
#include <string>

#include "runtime/ascii.h"

namespace runtime {

namespace {

constexpr std::size_t kMaxFormattedLength = 256;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// As std::to_string would write it, zero-filled in front to min_digits,
// without a string of its own: this runs for every field of every stamp.
void AppendNumber(std::string& out, long value, std::size_t min_digits) {
  char digits[24];
  char* const end = digits + sizeof digits;
  char* first = end;
  unsigned long magnitude =
      value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do {
    *--first = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--first = '-';
  const auto length = static_cast<std::size_t>(end - first);
  if (length < min_digits) out.append(min_digits - length, '0');
  out.append(first, length);
}

}  // namespace

std::string FormatDateTime(std::string_view pattern, TDateTime value, const FormatSettings& settings) {
  const DateTimeParts t = DecodeDateTime(value);
  std::string out;
  out.reserve(pattern.size() + 16);  // room for the usual fields at once
  char last_letter = '\0';

  for (std::size_t i = 0; i < pattern.size() && out.size() < kMaxFormattedLength;) {
    const char c = pattern[i];
    // Pattern letters are ASCII: no library call for every byte.
    const char letter = AsciiLower(c);
    std::size_t run = 1;
    while (i + run < pattern.size() && AsciiLower(pattern[i + run]) == letter) ++run;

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
