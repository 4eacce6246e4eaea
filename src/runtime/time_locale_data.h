// A locale's time conventions as the GNU C library's localedef compiles
// them: an LC_TIME file in a locale's folder, or its record in the locale
// archive. Read by the program itself where the C library it carries
// refuses data that another version of it wrote. Every offset and length
// is checked against the data; anything that does not fit is not read.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

// The items the date-time settings are taken from.
struct TimeItems {
  std::array<std::string, 12> abbreviated_months;
  std::string date_format;       // D_FMT, such as "%d.%m.%Y"
  std::string time_format;       // T_FMT
  std::string time_format_ampm;  // T_FMT_AMPM
};

// The items of LC_TIME data in this machine's byte order, however many
// items follow them. Nothing where the data is not LC_TIME data, holds too
// few items, or points outside itself.
std::optional<TimeItems> ParseTimeLocaleData(std::string_view data);

// The LC_TIME data of the locale called name (exactly as the archive keys
// it, codeset normalized) in a locale archive in this machine's byte
// order. Nothing where the archive does not hold it, or is not one.
std::optional<std::string_view> FindTimeDataInArchive(std::string_view archive, std::string_view name);

// A codeset as the C library normalizes it: letters in lower case, digits
// kept, everything else left out, and "iso" before a codeset of digits
// alone ("UTF-8" is "utf8", "8859-1" is "iso88591").
std::string NormalizeCodeset(std::string_view codeset);

// name with its codeset normalized, as the archive keys locales.
std::string WithNormalizedCodeset(std::string_view name);

// The folder names under which a locale called
// language[_territory][.codeset][@modifier] is looked for, most specific
// first: the codeset as given and normalized, then without the codeset,
// the territory, the modifier.
std::vector<std::string> LocaleFolderNames(std::string_view name);

// What an alias file ("alias name" a line, "#" comments) maps name to,
// the alias matched without regard to letter case.
std::optional<std::string> ExpandLocaleAlias(std::string_view alias_file, std::string_view name);

}  // namespace runtime
