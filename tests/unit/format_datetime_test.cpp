/*
 * Checks FormatDateTime, which expands a pattern's letter runs into the fields of a value built by
 * EncodeDateTime, using the separators and month names of a FormatSettings. The cases cover the
 * field letters and their padding, and the rule that decides whether "m" is the minute or the
 * month. They also cover runs longer than any listed form, the locale separators that stand in for
 * "/" and ":", and the 256-byte limit on the result.
 */
#include "runtime/format_datetime.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using runtime::EncodeDateTime;
using runtime::FormatDateTime;
using runtime::FormatSettings;

// Default settings with only the two separators replaced, so the month names stay as they are.
FormatSettings Separators(const std::string& date, const std::string& time) {
  FormatSettings settings;
  settings.date_separator = date;
  settings.time_separator = time;
  return settings;
}

struct FormatCase {
  const char* pattern;
  runtime::DateTimeParts when;
  const char* expected;
};

TEST(FormatDateTime, FollowsThePatternRules) {
  // In march every field has a single digit, so the two- and three-letter forms must pad with
  // zeros: 7 ms gives "007" for zzz and "7" for z.
  const runtime::DateTimeParts june{2012, 6, 19, 14, 3, 5, 123};
  const runtime::DateTimeParts march{2012, 3, 5, 7, 8, 9, 7};
  const FormatCase cases[] = {
      {"dd/mm/yy hh:mm:ss.zzz", june, "19/06/12 14:03:05.123"},
      {"MMM DD YYYY HH:MM:SS", june, "Jun 19 2012 14:03:05"},
      {"MMM DD YYYY HH:MM:SS", march, "Mar 05 2012 07:08:09"},
      {"hh:mm:ss.zzz", march, "07:08:09.007"},
      {"d/m/y h:m:s.z", march, "5/3/12 7:8:9.7"},
      {"z", june, "123"},
      // m is the minute when the last letter before it was h, whatever
      // else stands between...
      {"h 'mm'", june, "14 '03'"},
      {"HH.MM", june, "14.03"},
      // ...and the month otherwise; any letter counts, a field or not.
      {"h-x mm", june, "14-x 06"},
      {"dd/mm", june, "19/06"},
      {"yyyy mm", june, "2012 06"},
      {"mmm", june, "Jun"},
      {"hh mmm", june, "14 Jun"},
      {"yy", {2005, 1, 1, 0, 0, 0, 0}, "05"},
      {"yyyy", {7, 1, 1, 0, 0, 0, 0}, "0007"},
      // Case does not matter, and other characters pass through.
      {"Dd mM Yy", june, "19 06 12"},
      {"HH:NN:SS.ZZZ", march, "07:NN:09.007"},
      {"[ok] -- !", june, "[ok] -- !"},
      // Runs longer than the listed ones read as the longest listed form.
      {"mmmm", june, "Jun"},
      {"MMMMM", june, "Jun"},
      {"hhh", march, "07"},
      {"ddd", march, "05"},
      {"sss", march, "09"},
      {"zzzz", march, "007"},
      {"yyy", march, "2012"},
      {"yyyyyy", march, "2012"},
      {"hhh:mmm", march, "07:Mar"},
      {"", june, ""},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.pattern);
    // The default FormatSettings gives "/", ":" and short English month names, which the expected
    // strings rely on.
    EXPECT_EQ(FormatDateTime(c.pattern, EncodeDateTime(c.when), FormatSettings()), c.expected);
  }
}

TEST(FormatDateTime, UsesTheLocaleSeparatorsAndMonthNames) {
  const double when = EncodeDateTime({2012, 6, 19, 14, 3, 5, 123});
  EXPECT_EQ(FormatDateTime("dd/mm/yy hh:mm:ss.zzz", when, Separators(".", ":")), "19.06.12 14:03:05.123");
  EXPECT_EQ(FormatDateTime("dd/mm/yy hh:mm:ss.zzz", when, Separators("-", ".")), "19-06-12 14.03.05.123");
  // An empty separator leaves nothing where "/" or ":" stood.
  EXPECT_EQ(FormatDateTime("dd/mm/yy hh:mm:ss.zzz", when, Separators("", "")), "190612 140305.123");

  FormatSettings german;
  // short_month_names is indexed from zero, so 2 is March and 5 is June. MMM gives back the bytes
  // of that entry unchanged.
  german.short_month_names[5] = "Jun";
  german.short_month_names[2] = "M\xC3\xA4r";
  EXPECT_EQ(FormatDateTime("MMM", EncodeDateTime({2012, 3, 1, 0, 0, 0, 0}), german), "M\xC3\xA4r");
}

TEST(FormatDateTime, CutsTheResultAt256Bytes) {
  const double when = EncodeDateTime({2012, 6, 19, 14, 3, 5, 123});
  // A 300-dash pattern comes out as exactly 256 dashes. After 255 dashes only one byte is left, so
  // the year 2012 is cut after its first digit: the cut falls on output bytes, not on whole
  // fields.
  EXPECT_EQ(FormatDateTime(std::string(300, '-'), when, FormatSettings()), std::string(256, '-'));
  EXPECT_EQ(FormatDateTime(std::string(255, '-') + "yyyy", when, FormatSettings()),
            std::string(255, '-') + "2");
}

}  // namespace
