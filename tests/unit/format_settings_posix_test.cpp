#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "runtime/format_settings.h"

namespace {

// Sets the locale variables for one test and puts the old values back.
class LocaleEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      saved_[Index(name)] = value ? std::optional<std::string>(value) : std::nullopt;
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (const char* name : kVariables) {
      const auto& value = saved_[Index(name)];
      if (value) {
        setenv(name, value->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
  }

  static constexpr const char* kVariables[] = {"LC_ALL", "LC_TIME", "LANG"};

 private:
  static std::size_t Index(const std::string& name) {
    return name == "LC_ALL" ? 0 : name == "LC_TIME" ? 1 : 2;
  }
  std::optional<std::string> saved_[3];
};

struct LocaleCase {
  const char* locale;
  const char* march;
  const char* december;
  const char* date_separator;
  const char* time_separator;
};

// A big-endian C library cannot read the locale archive of a little-endian
// host, which is where these tests run a program built for such a machine.
bool CanReadTheLocaleArchive() {
  const std::uint16_t one = 1;
  std::uint8_t first_byte = 0;
  std::memcpy(&first_byte, &one, 1);
  return first_byte == 1;
}

TEST_F(LocaleEnvironment, ReadsMonthNamesAndSeparatorsOfRealLocales) {
  const LocaleCase cases[] = {
      {"C", "Mar", "Dec", "/", ":"},
      {"en_US.UTF-8", "Mar", "Dec", "/", ":"},         // time format %r, expanded
      {"de_DE.UTF-8", "M\xC3\xA4r", "Dez", ".", ":"},  // time format %T
      {"de_DE@euro", "M\xE4r", "Dez", ".", ":"},       // Latin-9 bytes as they are
      {"fi_FI.UTF-8", "maalis", "joulu", ".", "."},
      {"sv_SE.UTF-8", "mar", "dec", "-", ":"},
      {"nl_NL.UTF-8", "mrt", "dec", "-", ":"},
      {"bg_BG.UTF-8", "\xD0\xBC\xD0\xB0\xD1\x80", "\xD0\xB4\xD0\xB5\xD0\xBA", ".",
       ":"},  // %e.%m.%Y, %k:%M:%S
      {"fr_FR.UTF-8", "mars",
       "d\xC3\xA9"
       "c.",
       "/", ":"},
      // Nothing between the first two fields: no separator at all
      // (%OC%Oy年%B%Od日, and %p%I.%M.%S %Z).
      {"lzh_TW", " \xE4\xB8\x89 ", "\xE5\x8D\x81\xE4\xBA\x8C", "", ":"},
      {"te_IN.UTF-8", "\xE0\xB0\xAE\xE0\xB0\xBE\xE0\xB0\xB0\xE0\xB1\x8D\xE0\xB0\x9A\xE0\xB0\xBF",
       "\xE0\xB0\xA1\xE0\xB0\xBF\xE0\xB0\xB8\xE0\xB1\x86\xE0\xB0\x82", "-", ""},
      // Composite conversions give their own separators: %F and %r.
      {"nan_TW@latin", "3g", "12g", "-", ":"},
      // Flags on the fields: %-d.%-m.%Y.
      {"cs_CZ.UTF-8",
       "b\xC5\x99"
       "e",
       "pro", ".", ":"},
      // Separators of several bytes cannot be one character: the defaults hold.
      {"ja_JP.UTF-8", " 3\xE6\x9C\x88", "12\xE6\x9C\x88", "/", ":"},
      // An unknown locale gives the defaults.
      {"xx_XX.UTF-8", "Mar", "Dec", "/", ":"},
  };
  for (const LocaleCase& c : cases) {
    SCOPED_TRACE(c.locale);
    const std::string name = c.locale;
    if (!CanReadTheLocaleArchive() && name != "C" && name != "xx_XX.UTF-8") continue;
    setenv("LC_ALL", c.locale, 1);
    const runtime::FormatSettings settings = runtime::ReadUserFormatSettings();
    EXPECT_EQ(settings.short_month_names[2], c.march);
    EXPECT_EQ(settings.short_month_names[11], c.december);
    EXPECT_EQ(settings.date_separator, c.date_separator);
    EXPECT_EQ(settings.time_separator, c.time_separator);
  }
}

TEST_F(LocaleEnvironment, TakesLcAllThenLcTimeThenLang) {
  // None of the three set: the C locale's conventions, which are the defaults.
  const runtime::FormatSettings defaults = runtime::ReadUserFormatSettings();
  EXPECT_EQ(defaults.short_month_names, runtime::FormatSettings().short_month_names);
  EXPECT_EQ(defaults.date_separator, "/");
  EXPECT_EQ(defaults.time_separator, ":");
  if (!CanReadTheLocaleArchive()) GTEST_SKIP() << "no locale but C can be read here: big-endian C library";
  setenv("LANG", "de_DE.UTF-8", 1);
  EXPECT_EQ(runtime::ReadUserFormatSettings().short_month_names[11], "Dez");
  setenv("LC_TIME", "fi_FI.UTF-8", 1);
  EXPECT_EQ(runtime::ReadUserFormatSettings().short_month_names[11], "joulu");
  setenv("LC_ALL", "sv_SE.UTF-8", 1);
  EXPECT_EQ(runtime::ReadUserFormatSettings().short_month_names[11], "dec");
  setenv("LC_ALL", "", 1);  // empty counts as unset
  EXPECT_EQ(runtime::ReadUserFormatSettings().short_month_names[11], "joulu");
}

}  // namespace
