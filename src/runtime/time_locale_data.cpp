#include "runtime/time_locale_data.h"

#include <cstdint>
#include <cstring>

#include "runtime/ascii.h"

namespace runtime {

namespace {

// localedef's numbers: the mark that opens LC_TIME data (LC_TIME is
// category 2), the index of each item read, and the archive's layout.
constexpr std::uint32_t kTimeDataMagic = 0x20031115U ^ 2U;
constexpr std::size_t kFirstAbbreviatedMonth = 14;
constexpr std::size_t kDateFormat = 41;
constexpr std::size_t kTimeFormat = 42;
constexpr std::size_t kTimeFormatAmPm = 43;
constexpr std::size_t kItemsRead = kTimeFormatAmPm + 1;

constexpr std::uint32_t kArchiveMagic = 0xDE020109U;
constexpr std::uint64_t kNameTableAt = 8;     // the header's third number
constexpr std::uint64_t kNameEntriesAt = 16;  // its fifth
constexpr std::size_t kArchiveHeaderSize = std::size_t{14} * 4;
constexpr std::size_t kNameEntrySize = std::size_t{3} * 4;  // hash, name offset, record offset
constexpr std::size_t kCategories = 13;  // LC_CTYPE to LC_IDENTIFICATION, LC_ALL's place included
constexpr std::size_t kTimeCategory = 2;

// A 32-bit number at offset, or nothing past the end.
std::optional<std::uint32_t> Number(std::string_view data, std::uint64_t offset) {
  if (offset > data.size() || data.size() - offset < 4) return std::nullopt;
  std::uint32_t value = 0;
  std::memcpy(&value, data.data() + offset, sizeof value);
  return value;
}

// The zero-terminated text at offset, or nothing where it does not end
// inside data.
std::optional<std::string_view> Text(std::string_view data, std::uint64_t offset) {
  if (offset >= data.size()) return std::nullopt;
  const std::size_t end = data.find('\0', offset);
  if (end == std::string_view::npos) return std::nullopt;
  return data.substr(offset, end - offset);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The words of a line, as blanks and tabs part them.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while ((at = line.find_first_not_of(" \t\r", at)) != std::string_view::npos) {
    const std::size_t end = line.find_first_of(" \t\r", at);
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

}  // namespace

std::optional<TimeItems> ParseTimeLocaleData(std::string_view data) {
  const std::optional<std::uint32_t> magic = Number(data, 0);
  const std::optional<std::uint32_t> count = Number(data, 4);
  if (!magic || *magic != kTimeDataMagic || !count || *count < kItemsRead) return std::nullopt;
  // The table of offsets must lie inside the data too, and so must every
  // item it points at, read or not: data cut short is not read at all.
  if (*count > (data.size() - 8) / 4) return std::nullopt;
  for (std::uint64_t index = 0; index < *count; ++index) {
    if (*Number(data, 8 + 4 * index) > data.size()) return std::nullopt;
  }
  const auto item = [&data](std::size_t index) -> std::optional<std::string_view> {
    const std::optional<std::uint32_t> offset = Number(data, 8 + std::uint64_t{4} * index);
    return offset ? Text(data, *offset) : std::nullopt;
  };
  TimeItems items;
  for (std::size_t month = 0; month < items.abbreviated_months.size(); ++month) {
    const std::optional<std::string_view> name = item(kFirstAbbreviatedMonth + month);
    if (!name) return std::nullopt;
    items.abbreviated_months[month] = *name;
  }
  const std::optional<std::string_view> date = item(kDateFormat);
  const std::optional<std::string_view> time = item(kTimeFormat);
  const std::optional<std::string_view> ampm = item(kTimeFormatAmPm);
  if (!date || !time || !ampm) return std::nullopt;
  items.date_format = *date;
  items.time_format = *time;
  items.time_format_ampm = *ampm;
  return items;
}

std::optional<std::string_view> FindTimeDataInArchive(std::string_view archive, std::string_view name) {
  if (archive.size() < kArchiveHeaderSize || Number(archive, 0) != kArchiveMagic) return std::nullopt;
  const std::uint32_t table = *Number(archive, kNameTableAt);
  const std::uint32_t entries = *Number(archive, kNameEntriesAt);
  if (table > archive.size() || entries > (archive.size() - table) / kNameEntrySize) return std::nullopt;
  // Every entry in turn, rather than the hash the C library probes with:
  // a few thousand comparisons, and no hash function to get wrong.
  for (std::uint64_t entry = table; entry < table + std::uint64_t{entries} * kNameEntrySize;
       entry += kNameEntrySize) {
    const std::uint32_t name_at = *Number(archive, entry + 4);
    if (name_at == 0 || Text(archive, name_at) != name) continue;
    const std::uint64_t record_at = *Number(archive, entry + 8);
    const std::uint64_t time_record = record_at + 4 + kTimeCategory * 8;
    const std::optional<std::uint32_t> offset = Number(archive, time_record);
    const std::optional<std::uint32_t> length = Number(archive, time_record + 4);
    if (record_at + 4 + kCategories * 8 > archive.size() || !offset || !length || *offset > archive.size() ||
        *length > archive.size() - *offset) {
      return std::nullopt;
    }
    return archive.substr(*offset, *length);
  }
  return std::nullopt;
}

std::string NormalizeCodeset(std::string_view codeset) {
  std::string normalized;
  bool only_digits = true;
  for (const char c : codeset) {
    if (IsDigit(c)) {
      normalized += c;
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      normalized += AsciiLower(c);
      only_digits = false;
    }
  }
  return only_digits ? "iso" + normalized : normalized;
}

std::string WithNormalizedCodeset(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return std::string(name);
  const std::size_t at = name.find('@', dot);
  const std::string_view codeset = name.substr(dot + 1, at == std::string_view::npos ? at : at - dot - 1);
  if (codeset.empty()) return std::string(name);
  std::string result(name.substr(0, dot + 1));
  result += NormalizeCodeset(codeset);
  if (at != std::string_view::npos) result += name.substr(at);
  return result;
}

std::vector<std::string> LocaleFolderNames(std::string_view name) {
  // language[_territory][.codeset][@modifier], its parts left out in the
  // C library's order: each combination of the parts present, the fullest
  // first, never the codeset both as given and normalized.
  std::string_view rest = name;
  std::string_view modifier;
  std::string_view codeset;
  std::string_view territory;
  if (const std::size_t at = rest.find('@'); at != std::string_view::npos) {
    modifier = rest.substr(at);
    rest = rest.substr(0, at);
  }
  if (const std::size_t dot = rest.find('.'); dot != std::string_view::npos) {
    codeset = rest.substr(dot + 1);
    rest = rest.substr(0, dot);
  }
  if (const std::size_t underscore = rest.find('_'); underscore != std::string_view::npos) {
    territory = rest.substr(underscore);
    rest = rest.substr(0, underscore);
  }
  const std::string normalized = codeset.empty() ? std::string() : NormalizeCodeset(codeset);
  constexpr unsigned kNormalized = 1;
  constexpr unsigned kCodeset = 2;
  constexpr unsigned kTerritory = 4;
  constexpr unsigned kModifier = 8;
  const unsigned present = (modifier.empty() ? 0 : kModifier) | (territory.empty() ? 0 : kTerritory) |
                           (codeset.empty() ? 0 : kCodeset) |
                           (codeset.empty() || normalized == codeset ? 0 : kNormalized);
  std::vector<std::string> names;
  for (unsigned parts = present + 1; parts-- > 0;) {
    if ((parts & ~present) != 0 || ((parts & kCodeset) != 0 && (parts & kNormalized) != 0)) continue;
    std::string candidate(rest);
    if ((parts & kTerritory) != 0) candidate += territory;
    if ((parts & kCodeset) != 0) candidate.append(".").append(codeset);
    if ((parts & kNormalized) != 0) candidate.append(".").append(normalized);
    if ((parts & kModifier) != 0) candidate += modifier;
    names.push_back(candidate);
  }
  return names;
}

std::optional<std::string> ExpandLocaleAlias(std::string_view alias_file, std::string_view name) {
  std::size_t at = 0;
  while (at < alias_file.size()) {
    std::size_t end = alias_file.find('\n', at);
    if (end == std::string_view::npos) end = alias_file.size();
    std::string_view line = alias_file.substr(at, end - at);
    at = end + 1;
    line = line.substr(0, line.find('#'));
    const std::vector<std::string_view> words = Words(line);
    if (words.size() >= 2 && EqualsIgnoringAsciiCase(words[0], name)) return std::string(words[1]);
  }
  return std::nullopt;
}

}  // namespace runtime
