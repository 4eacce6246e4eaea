// The locale files of the system, read by the program itself.
#pragma once

#include <optional>
#include <string>

#include "runtime/time_locale_data.h"

namespace runtime {

// The LC_TIME items of the locale called name, found as the C library
// finds them: with LOCPATH set, in its folders alone; otherwise in the
// locale archive, then in the folders of /usr/lib/locale; an alias in
// locale.alias stands for its locale. Nothing where none can be read.
std::optional<TimeItems> ReadTimeLocaleFiles(const std::string& name);

}  // namespace runtime
