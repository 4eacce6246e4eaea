// Any date-time value (NaN and infinities too), any separators and any
// pattern: formatting either raises EConvertError or gives at most 256 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/errors.h"
#include "runtime/format_datetime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Eight bytes of value, one byte for each separator (0 for none), the
  // pattern after that.
  if (size < 10) return 0;
  double value;
  std::memcpy(&value, data, sizeof value);
  runtime::FormatSettings settings;
  settings.date_separator = data[8] == 0 ? std::string() : std::string(1, static_cast<char>(data[8]));
  settings.time_separator = data[9] == 0 ? std::string() : std::string(1, static_cast<char>(data[9]));
  const std::string pattern(reinterpret_cast<const char*>(data + 10), size - 10);

  try {
    const std::string text = runtime::FormatDateTime(pattern, value, settings);
    if (text.size() > 256) std::abort();
  } catch (const runtime::EConvertError&) {
    // A value outside the calendar.
  }
  return 0;
}
