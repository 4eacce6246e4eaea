/*
 * Builds LC_TIME data and a one-locale archive byte by byte, in the host's byte order. It checks
 * that ParseTimeLocaleData and FindTimeDataInArchive read them, and that they refuse any whose
 * counts, offsets or lengths point outside the bytes handed over. TimeData lays out a magic, an
 * item count, an offset per item and the NUL-terminated texts. Archive wraps such data in a
 * header, a three-entry name table and one locale record, and the locale-name helpers are checked
 * against the names the C library tries.
 */
#include "runtime/time_locale_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using runtime::FindTimeDataInArchive;
using runtime::ParseTimeLocaleData;

void Put(std::string& data, std::size_t at, std::uint32_t value) {
  // Grows the string with zeros when needed, so fields can be written in any order and gaps read
  // as zero.
  if (data.size() < at + 4) data.resize(at + 4);
  std::memcpy(&data[at], &value, 4);
}

// LC_TIME data as localedef lays it out, in this machine's byte order:
// count items, the months "m1" to "m12", D_FMT "%d.%m.%y", T_FMT "%T",
// every other item empty.
std::string TimeData(std::uint32_t count) {
  std::vector<std::string> items(count);
  // Items 14 to 25 are the abbreviated months, 41 the date format and 42 the time format. Item 43,
  // the am/pm time format, stays empty, and 44 items is the fewest that parse.
  for (int month = 0; month < 12; ++month) items[14 + month] = "m" + std::to_string(month + 1);
  items[41] = "%d.%m.%y";
  items[42] = "%T";
  std::string data;
  Put(data, 0, 0x20031117U);
  Put(data, 4, count);
  std::string body;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Offsets count from the start of the data, so with 44 items the table ends at 8+4*44 = 184,
    // where the first text begins.
    Put(data, 8 + 4 * i, static_cast<std::uint32_t>(8 + 4 * count + body.size()));
    body += items[i] + '\0';
  }
  return data + body;
}

// A locale archive holding one locale, called name, whose LC_TIME is time.
std::string Archive(const std::string& name, const std::string& time) {
  constexpr std::uint32_t kTable = 56;   // after the header
  constexpr std::uint32_t kEntries = 3;  // the one in the middle is used
  constexpr std::uint32_t kName = kTable + kEntries * 12;
  const auto record = static_cast<std::uint32_t>(kName + name.size() + 1);
  // The record is a 4-byte field and then 13 offset-and-length pairs of 8 bytes, with the time
  // data right after it, at 103+108 = 211 for de_DE.utf8.
  const std::uint32_t time_at = record + 4 + 13 * 8;
  std::string archive;
  Put(archive, 0, 0xDE020109U);
  Put(archive, 8, kTable);
  Put(archive, 16, kEntries);
  // Only the middle entry names a locale, through its name offset at +4 and record offset at +8;
  // the other two stay zero.
  Put(archive, kTable + 12 + 4, kName);
  Put(archive, kTable + 12 + 8, record);
  archive.resize(kName);
  archive += name + '\0';
  // Pair 2 of the record holds the LC_TIME offset and then its length.
  Put(archive, record + 4 + 2 * 8, time_at);
  Put(archive, record + 4 + 2 * 8 + 4, static_cast<std::uint32_t>(time.size()));
  archive.resize(time_at);
  return archive + time;
}

TEST(ParseTimeLocaleData, ReadsItsItemsWhateverTheNumberOfItemsAfterThem) {
  // These counts differ only in empty items after the last one read.
  for (const std::uint32_t count : {44U, 111U, 159U, 200U}) {
    SCOPED_TRACE(count);
    const auto items = ParseTimeLocaleData(TimeData(count));
    ASSERT_TRUE(items.has_value());
    EXPECT_EQ(items->abbreviated_months[0], "m1");
    EXPECT_EQ(items->abbreviated_months[11], "m12");
    EXPECT_EQ(items->date_format, "%d.%m.%y");
    EXPECT_EQ(items->time_format, "%T");
    EXPECT_EQ(items->time_format_ampm, "");
  }
}

TEST(ParseTimeLocaleData, ReadsNothingOfDataThatDoesNotHoldTogether) {
  const std::string whole = TimeData(111);
  std::string other_magic = whole;
  Put(other_magic, 0, 0x20031115U);  // LC_CTYPE's
  std::string lying_offset = whole;
  // Item 14, the first month, is pointed one byte past the end.
  Put(lying_offset, 8 + 4 * 14, static_cast<std::uint32_t>(whole.size() + 1));
  std::string unread_offset_past_the_end = whole;
  // Item 100 is never read, yet an offset past the end there must still refuse the data.
  Put(unread_offset_past_the_end, 8 + 4 * 100, static_cast<std::uint32_t>(whole.size() + 1));
  std::string unterminated = TimeData(44);
  unterminated.pop_back();  // the terminator of T_FMT_AMPM, the last item and one that is read
  std::string count_too_large = whole;
  // With this count the offset table alone would need about 16 GiB, far past the data.
  Put(count_too_large, 4, 0xFFFFFFFFU);
  const struct {
    const char* name;
    std::string data;
  } cases[] = {
      {"empty", ""},
      {"the header alone", whole.substr(0, 8)},
      {"cut in the offsets", whole.substr(0, 100)},
      {"cut in the texts", whole.substr(0, whole.size() - 20)},
      {"too few items", TimeData(43)},
      {"another category", other_magic},
      {"an offset read past the end", lying_offset},
      {"an offset not read past the end", unread_offset_past_the_end},
      {"a text read without its end", unterminated},
      {"more items than the data holds", count_too_large},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ParseTimeLocaleData(c.data).has_value());
  }
  // The last text's end only past the data, where a byte of zero follows in
  // memory: what lies past the data is never read.
  const std::string followed = TimeData(44) + "x";
  // Within the view the last text has no terminator, and the zero sits one byte past the view, so
  // only a scan reading beyond it would find an end.
  std::string zero_after = followed;
  zero_after[followed.size() - 2] = 'y';  // the last item's terminator, gone
  zero_after.back() = '\0';               // and a zero past what is handed over
  EXPECT_FALSE(ParseTimeLocaleData(std::string_view(zero_after.data(), zero_after.size() - 1)).has_value());
}

TEST(FindTimeDataInArchive, FindsALocaleByItsExactName) {
  const std::string time = TimeData(111);
  const std::string archive = Archive("de_DE.utf8", time);
  // The name must match exactly: neither the spelling UTF-8 nor the bare de_DE finds the entry
  // stored as de_DE.utf8.
  EXPECT_EQ(FindTimeDataInArchive(archive, "de_DE.utf8"), time);
  EXPECT_FALSE(FindTimeDataInArchive(archive, "de_DE.UTF-8").has_value());
  EXPECT_FALSE(FindTimeDataInArchive(archive, "de_DE").has_value());
  EXPECT_FALSE(FindTimeDataInArchive(archive, "").has_value());
}

TEST(FindTimeDataInArchive, FindsNothingInAnArchiveThatDoesNotHoldTogether) {
  const std::string archive = Archive("de_DE.utf8", TimeData(111));
  // Where Archive places the record for de_DE.utf8: the table ends at 56+3*12 = 92, and the name
  // with its terminator takes 11 more bytes.
  const std::uint32_t record = 56 + 3 * 12 + 11;
  std::string other_magic = archive;
  Put(other_magic, 0, 0x12345678U);
  std::string too_many_entries = archive;
  // 0x10000000 entries of 12 bytes each would be 3 GiB of table.
  Put(too_many_entries, 16, 0x10000000U);
  std::string table_past_the_end = archive;
  Put(table_past_the_end, 8, static_cast<std::uint32_t>(archive.size()));
  std::string name_past_the_end = archive;
  Put(name_past_the_end, 56 + 12 + 4, static_cast<std::uint32_t>(archive.size() + 5));
  std::string record_past_the_end = archive;
  // Eight bytes before the end leave no room for the 108-byte record.
  Put(record_past_the_end, 56 + 12 + 8, static_cast<std::uint32_t>(archive.size() - 8));
  std::string data_past_the_end = archive;
  // The LC_TIME length is set to the whole archive's size, so offset plus length runs past the
  // end.
  Put(data_past_the_end, record + 4 + 2 * 8 + 4, static_cast<std::uint32_t>(archive.size()));
  const struct {
    const char* name;
    std::string archive;
  } cases[] = {
      {"empty", ""},
      {"cut in the header", archive.substr(0, 40)},
      {"cut in the table", archive.substr(0, 70)},
      {"another file", other_magic},
      {"more entries than it holds", too_many_entries},
      {"the table past the end", table_past_the_end},
      {"a name past the end", name_past_the_end},
      {"a record past the end", record_past_the_end},
      {"data past the end", data_past_the_end},
  };
  // Cutting at 40 falls inside the 56-byte header, and cutting at 70 falls inside the table, which
  // ends at 92.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(FindTimeDataInArchive(c.archive, "de_DE.utf8").has_value());
  }
}

TEST(LocaleNames, NormalizeTheCodesetAsTheCLibraryDoes) {
  // Codesets are lowercased with non-alphanumerics dropped, and one of digits only gets iso in
  // front, so 8859-1 gives iso88591.
  EXPECT_EQ(runtime::NormalizeCodeset("UTF-8"), "utf8");
  EXPECT_EQ(runtime::NormalizeCodeset("utf8"), "utf8");
  EXPECT_EQ(runtime::NormalizeCodeset("ISO-8859-15"), "iso885915");
  EXPECT_EQ(runtime::NormalizeCodeset("8859-1"), "iso88591");
  EXPECT_EQ(runtime::NormalizeCodeset("EUC-JP"), "eucjp");
  // Only the part between the full stop and any @ changes, and a name without a codeset is
  // returned as is.
  EXPECT_EQ(runtime::WithNormalizedCodeset("de_DE.UTF-8"), "de_DE.utf8");
  EXPECT_EQ(runtime::WithNormalizedCodeset("sr_RS.UTF-8@latin"), "sr_RS.utf8@latin");
  EXPECT_EQ(runtime::WithNormalizedCodeset("de_DE@euro"), "de_DE@euro");
  EXPECT_EQ(runtime::WithNormalizedCodeset("de_DE"), "de_DE");
}

TEST(LocaleNames, LeaveOutTheirPartsInTheCLibrarysOrder) {
  using Names = std::vector<std::string>;
  // Names with the modifier come before those without. Within each group the codeset comes as
  // given, then normalized, then dropped, first with the territory and then without, and an
  // already normalized codeset is not listed twice.
  EXPECT_EQ(runtime::LocaleFolderNames("de_DE.UTF-8"),
            (Names{"de_DE.UTF-8", "de_DE.utf8", "de_DE", "de.UTF-8", "de.utf8", "de"}));
  EXPECT_EQ(runtime::LocaleFolderNames("de_DE.utf8"), (Names{"de_DE.utf8", "de_DE", "de.utf8", "de"}));
  EXPECT_EQ(runtime::LocaleFolderNames("de_DE@euro"), (Names{"de_DE@euro", "de@euro", "de_DE", "de"}));
  EXPECT_EQ(runtime::LocaleFolderNames("sr_RS.UTF-8@latin"),
            (Names{"sr_RS.UTF-8@latin", "sr_RS.utf8@latin", "sr_RS@latin", "sr.UTF-8@latin", "sr.utf8@latin",
                   "sr@latin", "sr_RS.UTF-8", "sr_RS.utf8", "sr_RS", "sr.UTF-8", "sr.utf8", "sr"}));
  EXPECT_EQ(runtime::LocaleFolderNames("de"), (Names{"de"}));
}

TEST(LocaleNames, ExpandAnAliasWithoutRegardToCase) {
  const std::string aliases =
      "# comment line\n"
      "deutsch\t\tde_DE.ISO-8859-1\n"
      "  french   fr_FR.ISO-8859-1  # trailing comment\n"
      "broken\n";
  // Alias and value are split by any run of spaces or tabs. Leading space and a trailing # comment
  // are ignored, and the alias matches without regard to case.
  EXPECT_EQ(runtime::ExpandLocaleAlias(aliases, "deutsch"), "de_DE.ISO-8859-1");
  EXPECT_EQ(runtime::ExpandLocaleAlias(aliases, "Deutsch"), "de_DE.ISO-8859-1");
  EXPECT_EQ(runtime::ExpandLocaleAlias(aliases, "french"), "fr_FR.ISO-8859-1");
  // A line with an alias but no value expands to nothing, and only whole aliases match, so deutsc
  // finds nothing either.
  EXPECT_FALSE(runtime::ExpandLocaleAlias(aliases, "broken").has_value());
  EXPECT_FALSE(runtime::ExpandLocaleAlias(aliases, "deutsc").has_value());
  // Words on a # comment line are never taken as aliases.
  EXPECT_FALSE(runtime::ExpandLocaleAlias(aliases, "comment").has_value());
}

}  // namespace
