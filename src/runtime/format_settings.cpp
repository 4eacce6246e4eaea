/*
 * Reads the user's settings once, on the first call of either function, and always hands out that
 * same object.
 */
#include "runtime/format_settings.h"

namespace runtime {

namespace {

FormatSettings& LoadedSettings() {
  static FormatSettings settings = ReadUserFormatSettings();
  return settings;
}

}  // namespace

const FormatSettings& LocaleFormatSettings() { return LoadedSettings(); }

void LoadLocaleFormatSettings() { LoadedSettings(); }

}  // namespace runtime
