// Date-time pattern formatting.
#pragma once

#include <string>
#include <string_view>

#include "runtime/datetime.h"
#include "runtime/format_settings.h"

namespace runtime {

// Pattern letters, in either case; a run of one letter is one field:
//   d dd       day of the month, at least 1 or 2 digits
//   m mm       month, or the minute when the last letter before it was h
//   mmm        abbreviated month name (longer runs too)
//   yy yyyy    year modulo 100 in 2 digits, whole year in at least 4
//   h hh       hour 0 to 23, at least 1 or 2 digits
//   s ss       second, at least 1 or 2 digits
//   z zzz      millisecond, at least 1 or 3 digits
// Longer runs of d, h and s read as two letters, of z as three and of y
// as four. "/" and ":" give the separators of the settings; every other
// byte is copied. The result is cut to 256 bytes.
std::string FormatDateTime(std::string_view pattern, TDateTime value, const FormatSettings& settings);

}  // namespace runtime
